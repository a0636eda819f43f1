#pragma once

#include <openssl/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Makes the TLS identities of the stand-in: its CA, the server certificate it signs, and the
/// deliberately wrong certificates (other host, expired, self-signed, foreign CA) that the
/// client's refusal tests need.
class CertFactory {
public:
    /// A certificate with its private key. Copies share the OpenSSL objects.
    struct Credential {
        std::shared_ptr<X509> cert;
        std::shared_ptr<EVP_PKEY> key;

        bool valid() const { return cert && key; }
        std::string certPem() const;
        std::string keyPem() const;
        /// Writes the certificate (world-readable) and, when `keyPath` is not empty, the key
        /// (owner-only). False on any write error.
        bool write(const std::string& certPath, const std::string& keyPath = {}) const;
    };

    /// What a leaf certificate names and how long it is valid.
    struct LeafOptions {
        std::string commonName = "localhost";
        std::vector<std::string> dnsNames{"localhost"};
        std::vector<std::string> ipAddresses{"127.0.0.1"};
        /// Seconds from now; negative values lie in the past (an expired certificate has both).
        long notBeforeOffset = -3600;
        long notAfterOffset = 30L * 24 * 3600;
    };

    /// A new self-signed CA (P-256 key). Throws std::runtime_error when OpenSSL fails.
    static Credential makeCa(const std::string& commonName);
    /// A server certificate for `options`, signed by `ca`. Throws std::runtime_error.
    static Credential issue(const Credential& ca, const LeafOptions& options);
    /// A server certificate for `options` signed by its own key (no CA). Throws.
    static Credential selfSigned(const LeafOptions& options);

    /// Reads a PEM certificate and PEM key; nullopt when either is missing or unreadable, or
    /// when the key does not belong to the certificate.
    static std::optional<Credential> load(const std::string& certPath, const std::string& keyPath);
    /// Reads a PEM certificate without a key; null when unreadable.
    static std::shared_ptr<X509> loadCert(const std::string& certPath);
};
