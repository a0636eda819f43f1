// Font files read, not mapped.
//
// On Linux Qt opens every font it draws with through FT_New_Face, and FreeType maps the whole
// file. A CJK face is a file of some 20 MB whose glyphs lie all over it, and each glyph first
// drawn brings the 64 KiB of the file around it into the program's memory (the kernel maps a
// fault's neighbours too): a first screen of Chinese text held 6 MB of each of the regular and the
// bold face, and every page opened afterwards added more. Reading a face instead keeps in memory
// only the tables FreeType copies out and the outlines of the glyphs being drawn, which Qt caches
// as pictures anyway.
//
// The program defines FT_New_Face itself; the dynamic linker binds Qt's and fontconfig's calls of
// it to this definition before FreeType's own, and the face is opened on a stream of reads from
// the file. Windows draws with its own font engine and has no such call.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                     unsigned long count) {
    // A count of nought is a seek, answered with nought when it stays within the file.
    if (count == 0)
        return offset <= stream->size ? 0 : 1;
    if (offset >= stream->size)
        return 0;
    if (count > stream->size - offset)
        count = stream->size - offset;
    unsigned long done = 0;
    while (done < count) {
        const ssize_t got = ::pread(static_cast<int>(stream->descriptor.value), buffer + done,
                                    count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

void closeFile(FT_Stream stream) {
    ::close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

} // namespace

extern "C" __attribute__((visibility("default"))) FT_Error
FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
    // FreeType checks these only after taking the stream, and would keep the file open.
    if (!library)
        return FT_Err_Invalid_Library_Handle;
    if (!path || (!face && index >= 0))
        return FT_Err_Invalid_Argument;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FT_Err_Cannot_Open_Resource;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return FT_Err_Cannot_Open_Stream;
    }
    auto* stream = new (std::nothrow) FT_StreamRec{};
    if (!stream) {
        ::close(fd);
        return FT_Err_Out_Of_Memory;
    }
    stream->descriptor.value = fd;
    stream->size = static_cast<unsigned long>(info.st_size);
    stream->read = readAt;
    stream->close = closeFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // From here FreeType closes the stream, on failure as well as with the face.
    return FT_Open_Face(library, &args, index, face);
}
