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

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// FreeType reads a face's numbers a few bytes at a time (a glyph's advance, then its bearing; an
// outline's offset, then the next one): the last few kilobytes read stay at hand, which answers
// half of those reads without asking the system.
constexpr unsigned long kBlockBytes = 1024;
constexpr int kBlocks = 4;

struct FontFile {
    FT_StreamRec stream{};
    int fd = -1;
    struct Block {
        unsigned long start = ~0UL;
        unsigned long length = 0;
        unsigned long lastUse = 0;
        unsigned char bytes[kBlockBytes];
    };
    std::array<Block, kBlocks> blocks{};
    unsigned long uses = 0;
};

// A read this large is a table FreeType copies out whole (up to a megabyte of a CJK face) into
// memory it has just allocated. Those pages are brought in with one call before the read rather
// than by one fault each inside it, which was a third of the time of opening a CJK face.
constexpr unsigned long kPopulateBytes = 64 * 1024;

void populate(unsigned char* buffer, unsigned long count) {
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(buffer) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + count) & ~(page - 1);
    // Only whole pages of the buffer, which the read writes anyway; a kernel without the call
    // leaves them to fault as before.
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)buffer;
    (void)count;
#endif
}

unsigned long readFile(int fd, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count >= kPopulateBytes)
        populate(buffer, count);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                     unsigned long count) {
    // A count of nought is a seek, answered with nought when it stays within the file.
    if (count == 0)
        return offset <= stream->size ? 0 : 1;
    if (offset >= stream->size)
        return 0;
    if (count > stream->size - offset)
        count = stream->size - offset;
    auto* file = static_cast<FontFile*>(stream->descriptor.pointer);
    const unsigned long start = offset - offset % kBlockBytes;
    if (offset + count > start + kBlockBytes)
        return readFile(file->fd, offset, buffer, count);
    FontFile::Block* block = &file->blocks[0];
    for (FontFile::Block& candidate : file->blocks) {
        if (candidate.start == start) {
            block = &candidate;
            break;
        }
        if (candidate.lastUse < block->lastUse)
            block = &candidate;
    }
    if (block->start != start) {
        block->start = start;
        block->length = readFile(file->fd, start, block->bytes, kBlockBytes);
    }
    const unsigned long available =
        block->length > offset - start ? block->length - (offset - start) : 0;
    count = std::min(count, available);
    std::memcpy(buffer, block->bytes + (offset - start), count);
    // A block cut short by a failed read is not kept.
    if (block->length < std::min(kBlockBytes, stream->size - start))
        block->start = ~0UL;
    block->lastUse = ++file->uses;
    return count;
}

void closeFile(FT_Stream stream) {
    auto* file = static_cast<FontFile*>(stream->descriptor.pointer);
    ::close(file->fd);
    delete file;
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
    auto* file = new (std::nothrow) FontFile;
    if (!file) {
        ::close(fd);
        return FT_Err_Out_Of_Memory;
    }
    file->fd = fd;
    file->stream.descriptor.pointer = file;
    file->stream.size = static_cast<unsigned long>(info.st_size);
    file->stream.read = readAt;
    file->stream.close = closeFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &file->stream;
    // From here FreeType closes the stream, on failure as well as with the face.
    return FT_Open_Face(library, &args, index, face);
}
