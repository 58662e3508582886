// The digest interface over OpenSSL's libcrypto EVP functions.
#include "model/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace tabloom::model {

namespace {

// Ends the process because the digest functions have no way to report an error; returning would
// let a caller take unfinished bytes for a digest.
[[noreturn]] void crypto_failure(const char* what) {
  std::fprintf(stderr, "fatal: libcrypto failed in %s\n", what);
  std::abort();
}

const char* evp_name(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::Sha1:
      return "SHA1";
    case DigestAlgorithm::Sha256:
      return "SHA256";
    case DigestAlgorithm::Sha384:
      return "SHA384";
    case DigestAlgorithm::Sha512:
      return "SHA512";
  }
  return "SHA256";
}

// Implementations are fetched once per process: an explicit fetch spares
// every (re)initialisation the implicit provider lookup, which matters for
// the 100,000 rounds of a password hash. They live until the process ends.
const EVP_MD* evp_md(DigestAlgorithm algorithm) {
  // The slots are indexed by the enumerator's value and must keep its order. The first call
  // fetches all four, but a failed fetch is fatal only when that algorithm is asked for, so a
  // provider without SHA-1 still serves the others.
  static EVP_MD* const fetched[4] = {
      EVP_MD_fetch(nullptr, evp_name(DigestAlgorithm::Sha1), nullptr),
      EVP_MD_fetch(nullptr, evp_name(DigestAlgorithm::Sha256), nullptr),
      EVP_MD_fetch(nullptr, evp_name(DigestAlgorithm::Sha384), nullptr),
      EVP_MD_fetch(nullptr, evp_name(DigestAlgorithm::Sha512), nullptr),
  };
  const EVP_MD* md = fetched[static_cast<int>(algorithm)];
  if (md == nullptr) crypto_failure("EVP_MD_fetch");
  return md;
}

}  // namespace

// Sizes in bytes, the output bits divided by eight: 384 / 8 = 48. finish_into() checks its buffer
// against this number.
std::size_t digest_size(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::Sha1:
      return 20;
    case DigestAlgorithm::Sha256:
      return 32;
    case DigestAlgorithm::Sha384:
      return 48;
    case DigestAlgorithm::Sha512:
      return 64;
  }
  return 0;
}

// Owns ctx and frees it; md is borrowed from the table in evp_md() and must not be freed here.
struct Digest::Impl {
  EVP_MD_CTX* ctx = nullptr;
  const EVP_MD* md = nullptr;
  std::size_t size = 0;

  ~Impl() { EVP_MD_CTX_free(ctx); }

  void init() {
    if (EVP_DigestInit_ex(ctx, md, nullptr) != 1) crypto_failure("EVP_DigestInit_ex");
  }
};

Digest::Digest(DigestAlgorithm algorithm) : impl_(std::make_unique<Impl>()) {
  impl_->ctx = EVP_MD_CTX_new();
  if (impl_->ctx == nullptr) crypto_failure("EVP_MD_CTX_new");
  impl_->md = evp_md(algorithm);
  impl_->size = digest_size(algorithm);
  // Comes last because init() reads both ctx and md.
  impl_->init();
}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it. A
// moved-from Digest has no Impl and may only be destroyed or assigned to.
Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

// May be called repeatedly; the pieces hash like their concatenation. Empty input adds nothing and
// returns early, which also avoids passing on the null pointer an empty span may hold.
void Digest::update(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(impl_->ctx, bytes.data(), bytes.size()) != 1) crypto_failure("EVP_DigestUpdate");
}

void Digest::update(std::string_view bytes) {
  update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void Digest::finish_into(std::span<std::uint8_t> out) {
  // Checked beforehand because EVP_DigestFinal_ex isn't told the size of the buffer. A larger one
  // is accepted, and the bytes past the digest stay untouched.
  if (out.size() < impl_->size) crypto_failure("finish_into (buffer too small)");
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(impl_->ctx, out.data(), &len) != 1) crypto_failure("EVP_DigestFinal_ex");
  // A finalised context takes no more data, so it is restarted at once and the same object can
  // hash the next message.
  impl_->init();
}

std::vector<std::uint8_t> Digest::finish() {
  std::vector<std::uint8_t> out(impl_->size);
  finish_into(out);
  return out;
}

std::size_t Digest::size() const { return impl_->size; }

std::vector<std::uint8_t> digest_bytes(DigestAlgorithm algorithm, std::span<const std::uint8_t> bytes) {
  Digest d(algorithm);
  d.update(bytes);
  return d.finish();
}

std::vector<std::uint8_t> digest_bytes(DigestAlgorithm algorithm, std::string_view bytes) {
  Digest d(algorithm);
  d.update(bytes);
  return d.finish();
}

std::string to_lower_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High half first, so 0x3F becomes "3f" and each byte takes exactly two digits.
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  return to_lower_hex(digest_bytes(DigestAlgorithm::Sha256, bytes));
}

bool constant_time_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  // The time CRYPTO_memcmp takes depends on the length and not on where the bytes differ, which
  // memcmp doesn't promise. It takes a single length, hence the size comparison first.
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tabloom::model
