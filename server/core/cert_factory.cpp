/*
 * Builds X.509 certificates with OpenSSL and moves them to and from PEM. Creation goes through
 * newKey and newCert, then the issuer name and the extensions, and the signature last; CA and leaf
 * differ in extensions and signing key. OpenSSL failures while building turn into exceptions
 * through check, whereas PEM output, file writing and loading report failure by an empty string,
 * false, null or nullopt. Raw OpenSSL pointers are handed to shared_ptr, so copies of a credential
 * share one certificate and key.
 */
#include "core/cert_factory.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Takes over the caller's reference; the pointer must not be freed elsewhere.
std::shared_ptr<X509> wrap(X509* x) {
    return std::shared_ptr<X509>(x, X509_free);
}
std::shared_ptr<EVP_PKEY> wrap(EVP_PKEY* k) {
    return std::shared_ptr<EVP_PKEY>(k, EVP_PKEY_free);
}

// Throws with the failed step in the message, for example "certificate: signing".
void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("certificate: ") + what);
}

std::shared_ptr<EVP_PKEY> newKey() {
    // P-256 keeps start-up fast; every TLS stack the client uses accepts it.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    check(key != nullptr, "key generation failed");
    return wrap(key);
}

void setName(X509_NAME* name, const std::string& commonName) {
    // The first -1 lets OpenSSL measure the zero-terminated text, the second appends the entry,
    // and the 0 starts a new name component.
    check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>("Orvane Stand-in"), -1,
                                     -1, 0) == 1,
          "name");
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                     -1, 0) == 1,
          "name");
}

// Fills in what CA and leaf have in common. The result has no issuer, extensions or signature yet;
// the caller adds them in that order.
std::shared_ptr<X509> newCert(EVP_PKEY* key, const std::string& commonName, long notBefore,
                              long notAfter) {
    auto cert = wrap(X509_new());
    check(cert != nullptr, "allocation failed");
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    check(X509_set_version(cert.get(), 2) == 1, "version");
    // A random serial: clients cache certificates by issuer and serial across test runs.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), BN_free);
    // With 127 bits the serial is positive and fits in 16 bytes, below the 20 bytes the standard
    // allows.
    check(serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
    check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) != nullptr, "serial");
    // Both offsets are seconds from now, so -3600 starts the validity an hour ago.
    check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBefore) != nullptr, "validity");
    check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfter) != nullptr, "validity");
    check(X509_set_pubkey(cert.get(), key) == 1, "public key");
    setName(X509_get_subject_name(cert.get()), commonName);
    return cert;
}

void addExt(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Values such as "hash" and "keyid" are computed from the subject and issuer given here, so
    // the certificate's public key must be set before this is called.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so the extension is freed here either way. The result is checked
    // only after that, as a throw before it would leak the extension.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    check(ok, "extension");
}

std::string altNames(const CertFactory::LeafOptions& o) {
    std::string san;
    for (const auto& d : o.dnsNames)
        san += (san.empty() ? "" : ",") + std::string("DNS:") + d;
    for (const auto& ip : o.ipAddresses)
        san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
    return san;
}

CertFactory::Credential makeLeaf(const CertFactory::Credential* ca,
                                 const CertFactory::LeafOptions& o) {
    auto key = newKey();
    auto cert = newCert(key.get(), o.commonName, o.notBeforeOffset, o.notAfterOffset);
    // Without a CA the certificate is its own issuer, which makes both names equal and has its own
    // key sign it.
    X509* issuer = ca ? ca->cert.get() : cert.get();
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)) == 1, "issuer");
    addExt(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
    addExt(cert.get(), issuer, NID_key_usage, "critical,digitalSignature");
    addExt(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
    addExt(cert.get(), issuer, NID_subject_key_identifier, "hash");
    // "always" makes this fail when the issuer has no key identifier to copy; makeCa adds one for
    // this purpose.
    if (ca)
        addExt(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
    const std::string san = altNames(o);
    if (!san.empty())
        addExt(cert.get(), issuer, NID_subject_alt_name, san);
    EVP_PKEY* signer = ca ? ca->key.get() : key.get();
    // Signing comes last because the signature covers all fields and extensions. X509_sign returns
    // the signature's length, hence the test for more than zero.
    check(X509_sign(cert.get(), signer, EVP_sha256()) > 0, "signing");
    return {cert, key};
}

std::string bioText(BIO* bio) {
    // The pointer leads into the BIO's own buffer, so the text is copied out before the caller
    // frees the BIO.
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

bool writeFile(const std::string& path, const std::string& text, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // The mode of open() applies only to a new file; a private key must never stay readable.
    bool ok = ::fchmod(fd, mode) == 0;
    size_t done = 0;
    // write() may take only part of the text, so the loop goes on from the bytes already written.
    // An error or a zero result ends it as a failure.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    // close() stands first so that the descriptor is released even after a failed write; an error
    // from it also counts as failure.
    return ::close(fd) == 0 && ok;
}

} // namespace

std::string CertFactory::Credential::certPem() const {
    BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!cert || !bio || PEM_write_bio_X509(bio.get(), cert.get()) != 1)
        return {};
    return bioText(bio.get());
}

std::string CertFactory::Credential::keyPem() const {
    BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
    // The null cipher and password leave the PEM unencrypted, so load can read it back without a
    // passphrase.
    if (!key || !bio ||
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    return bioText(bio.get());
}

// The certificate is written first and stays on disk if the key then fails, so false does not mean
// that nothing changed.
bool CertFactory::Credential::write(const std::string& certPath, const std::string& keyPath) const {
    const std::string c = certPem();
    if (c.empty() || !writeFile(certPath, c, 0644))
        return false;
    if (keyPath.empty())
        return true;
    const std::string k = keyPem();
    return !k.empty() && writeFile(keyPath, k, 0600);
}

CertFactory::Credential CertFactory::makeCa(const std::string& commonName) {
    auto key = newKey();
    // Valid from an hour ago, which tolerates a client clock slightly behind, for 365 days from
    // now.
    auto cert = newCert(key.get(), commonName, -3600, 365L * 24 * 3600);
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) == 1, "issuer");
    // pathlen:0 lets this CA sign server certificates but no further CA below it.
    addExt(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExt(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExt(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");
    return {cert, key};
}

CertFactory::Credential CertFactory::issue(const Credential& ca, const LeafOptions& options) {
    // makeLeaf dereferences both the CA's certificate and its key, so a credential from loadCert
    // alone is not enough here.
    check(ca.valid(), "no CA key to sign with");
    return makeLeaf(&ca, options);
}

CertFactory::Credential CertFactory::selfSigned(const LeafOptions& options) {
    return makeLeaf(nullptr, options);
}

std::shared_ptr<X509> CertFactory::loadCert(const std::string& certPath) {
    BioPtr bio(BIO_new_file(certPath.c_str(), "r"), BIO_free);
    if (!bio)
        return nullptr;
    X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    return cert ? wrap(cert) : nullptr;
}

std::optional<CertFactory::Credential> CertFactory::load(const std::string& certPath,
                                                         const std::string& keyPath) {
    auto cert = loadCert(certPath);
    BioPtr bio(BIO_new_file(keyPath.c_str(), "r"), BIO_free);
    if (!cert || !bio)
        return std::nullopt;
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
    if (!key)
        return std::nullopt;
    // The key is wrapped before the comparison, so a mismatch frees it on return.
    Credential c{cert, wrap(key)};
    // Compares the key with the certificate's public key, so a pair mixed from two credentials is
    // refused here and not at the first TLS handshake.
    if (X509_check_private_key(c.cert.get(), c.key.get()) != 1)
        return std::nullopt;
    return c;
}
