// The decryption building blocks. Only the AES block operation comes from
// libcrypto; the CBC chaining, the key stretching and HMAC are built here.
#include "io/xlsx/crypto/internal/crypto_steps.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/password.h"

namespace tabloom::io::xlsx {

namespace {

// Ends the process instead of returning a DecryptError. It serves failures of the library call
// itself, not of the file's contents, and decrypt_blocks, which returns void, has no other way to
// report one.
[[noreturn]] void aes_library_failure(const char* what) {
  std::fprintf(stderr, "fatal: libcrypto failed in %s\n", what);
  std::abort();
}

// The ECB ciphers are fetched once per process, so that keying a cipher per
// package segment costs no provider lookup. They live until the process ends.
const EVP_CIPHER* aes_ecb_cipher(std::size_t key_len) {
  // A function-local static is initialised once, on the first call, even when threads race to it.
  // A failed fetch stays null for the life of the process, so the caller has to check the result.
  static EVP_CIPHER* const fetched[3] = {
      EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr),
      EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr),
      EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr),
  };
  // Maps 16, 24 and 32 to entries 0, 1 and 2; for 24, (24 - 16) / 8 = 1. Another length could read
  // the wrong entry or past the array, so aes_cipher_for_key checks the length first.
  return fetched[(key_len - 16) / 8];
}

// The HMAC block: 64 bytes for SHA-1 and SHA-256, 128 for SHA-384 and SHA-512.
std::size_t hmac_block_size(HashAlgorithm algorithm) {
  return algorithm == HashAlgorithm::Sha384 || algorithm == HashAlgorithm::Sha512 ? 128 : 64;
}

}  // namespace

// Owns the library context. Freeing a null context is a no-op, so an Impl may be destroyed at any
// point of aes_cipher_for_key, including its error returns.
struct AesCipher::Impl {
  EVP_CIPHER_CTX* ctx = nullptr;
  ~Impl() { EVP_CIPHER_CTX_free(ctx); }
};

// The special members are defined here because unique_ptr can only destroy Impl where that type is
// complete. A moved-from cipher holds no Impl and must not be used to decrypt.
AesCipher::AesCipher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AesCipher::~AesCipher() = default;
AesCipher::AesCipher(AesCipher&&) noexcept = default;
AesCipher& AesCipher::operator=(AesCipher&&) noexcept = default;

// The const covers only the pointer: the library updates the context behind it, so one cipher must
// not run on two threads at once.
void AesCipher::decrypt_blocks(std::span<std::uint8_t> data) const {
  // The library takes int lengths: feed it in pieces well below INT_MAX.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    // Rounds down to whole blocks: 40 bytes give n = 32 and the last 8 stay as they were. The two
    // decrypt functions below reject such lengths before calling.
    const std::size_t n = std::min(kPiece, data.size() - at) / kAesBlockSize * kAesBlockSize;
    if (n == 0) return;
    int written = 0;
    // Input and output are the same buffer, which the library allows when they coincide exactly.
    // With padding off, whole blocks in must give the same number of bytes out.
    if (EVP_DecryptUpdate(impl_->ctx, data.data() + at, &written, data.data() + at, static_cast<int>(n)) != 1 ||
        static_cast<std::size_t>(written) != n)
      aes_library_failure("EVP_DecryptUpdate");
  }
}

DecryptResult<AesCipher> aes_cipher_for_key(CryptoSpan key) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32)
    return DecryptError::damaged("a " + std::to_string(key.size()) + "-byte AES key");
  const EVP_CIPHER* cipher = aes_ecb_cipher(key.size());
  auto impl = std::make_unique<AesCipher::Impl>();
  impl->ctx = EVP_CIPHER_CTX_new();
  if (impl->ctx == nullptr) aes_library_failure("EVP_CIPHER_CTX_new");
  // ECB takes no IV, hence the null. Padding must be off: otherwise the library holds back the
  // last block and the length check in decrypt_blocks would abort.
  if (cipher == nullptr || EVP_DecryptInit_ex2(impl->ctx, cipher, key.data(), nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(impl->ctx, 0) != 1)
    return DecryptError::damaged("bad AES key");
  return AesCipher(std::move(impl));
}

DecryptStatus aes_cbc_decrypt(const AesCipher& cipher, CryptoSpan iv, std::span<std::uint8_t> data) {
  // Both checks run before any byte changes, so a failure leaves the data as it was. Empty data
  // passes and is a no-op.
  if (iv.size() != kAesBlockSize) return DecryptError::damaged("an IV that isn't one AES block");
  if (data.size() % kAesBlockSize != 0) return DecryptError::damaged("ciphertext isn't whole AES blocks");
  // Pieces are decrypted in place; a copy of each piece's ciphertext feeds
  // the chaining.
  constexpr std::size_t kPiece = 4096;
  // Decrypting in place destroys the ciphertext that the following blocks are still to be XORed
  // with, so it is saved first.
  std::array<std::uint8_t, kPiece> saved{};
  std::array<std::uint8_t, kAesBlockSize> previous{};
  std::copy(iv.begin(), iv.end(), previous.begin());
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    const std::span<std::uint8_t> piece = data.subspan(at, std::min(kPiece, data.size() - at));
    std::copy(piece.begin(), piece.end(), saved.begin());
    cipher.decrypt_blocks(piece);
    for (std::size_t b = 0; b < piece.size(); b += kAesBlockSize) {
      // Block 0 of a piece takes the IV or the last ciphertext block of the piece before; the
      // block at b = 32 takes saved bytes 16 to 31.
      const std::uint8_t* chain = b == 0 ? previous.data() : saved.data() + b - kAesBlockSize;
      for (std::size_t k = 0; k < kAesBlockSize; ++k) piece[b + k] ^= chain[k];
    }
    // Carries the chain over to the next piece, before `saved` is overwritten. The subtraction
    // can't wrap: 4096 is a multiple of 16, so each piece holds at least one block.
    std::copy(saved.begin() + static_cast<std::ptrdiff_t>(piece.size() - kAesBlockSize),
              saved.begin() + static_cast<std::ptrdiff_t>(piece.size()), previous.begin());
  }
  return {};
}

DecryptStatus aes_ecb_decrypt(const AesCipher& cipher, std::span<std::uint8_t> data) {
  // Without this check decrypt_blocks would silently leave a partial last block encrypted.
  if (data.size() % kAesBlockSize != 0) return DecryptError::damaged("ciphertext isn't whole AES blocks");
  cipher.decrypt_blocks(data);
  return {};
}

CryptoBytes hash_parts(HashAlgorithm algorithm, std::initializer_list<CryptoSpan> parts) {
  model::Digest digest(algorithm);
  for (CryptoSpan part : parts) digest.update(part);
  return digest.finish();
}

CryptoBytes hash_resized(HashAlgorithm algorithm, CryptoSpan a, CryptoSpan b, std::size_t n) {
  CryptoBytes out = hash_parts(algorithm, {a, b});
  // To 32 bytes, a 20-byte SHA-1 digest gains 12 bytes of 0x36; to 16 bytes, it loses its last 4.
  out.resize(n, 0x36);
  return out;
}

CryptoBytes iterated_password_hash(HashAlgorithm algorithm, CryptoSpan salt, std::string_view password,
                                   std::uint32_t rounds) {
  model::Digest digest(algorithm);
  const std::size_t size = digest.size();
  // Round input: LE32(i) followed by the previous digest.
  std::array<std::uint8_t, 4 + 64> buf{};
  digest.update(salt);
  digest.update(model::utf16le_bytes(password));
  // The digest lands right behind the 4 counter bytes, so each round hashes one contiguous run
  // without copying. One digest object serves all rounds and relies on finish_into leaving it
  // ready for a new message.
  digest.finish_into(std::span<std::uint8_t>(buf.data() + 4, size));
  for (std::uint32_t i = 0; i < rounds; ++i) {
    // The counter is written low byte first whatever the host's byte order: i = 258 gives 02 01 00
    // 00.
    buf[0] = static_cast<std::uint8_t>(i);
    buf[1] = static_cast<std::uint8_t>(i >> 8);
    buf[2] = static_cast<std::uint8_t>(i >> 16);
    buf[3] = static_cast<std::uint8_t>(i >> 24);
    digest.update(std::span<const std::uint8_t>(buf.data(), 4 + size));
    digest.finish_into(std::span<std::uint8_t>(buf.data() + 4, size));
  }
  return CryptoBytes(buf.begin() + 4, buf.begin() + 4 + static_cast<std::ptrdiff_t>(size));
}

std::array<std::uint8_t, kAesBlockSize> derive_iv(const KeyData& key_data, std::optional<CryptoSpan> block_key) {
  CryptoBytes iv = block_key ? hash_resized(key_data.hash, key_data.salt, *block_key, kAesBlockSize) : key_data.salt;
  // Matters only for the bare salt, as hash_resized already returns 16 bytes. An 8-byte salt gains
  // 8 bytes of 0x36, and a longer one keeps its first 16.
  iv.resize(kAesBlockSize, 0x36);
  std::array<std::uint8_t, kAesBlockSize> out{};
  std::copy(iv.begin(), iv.end(), out.begin());
  return out;
}

CryptoBytes hmac(HashAlgorithm algorithm, CryptoSpan key, CryptoSpan message) {
  const std::size_t block = hmac_block_size(algorithm);
  // Only a key longer than the block is hashed: with SHA-1, a 100-byte key becomes 20 bytes, while
  // a 64-byte key is used as it is. Zeros then fill it up to the block.
  CryptoBytes padded = key.size() > block ? hash_parts(algorithm, {key}) : CryptoBytes(key.begin(), key.end());
  padded.resize(block, 0);
  CryptoBytes inner_pad(block);
  CryptoBytes outer_pad(block);
  for (std::size_t i = 0; i < block; ++i) {
    inner_pad[i] = static_cast<std::uint8_t>(padded[i] ^ 0x36);
    outer_pad[i] = static_cast<std::uint8_t>(padded[i] ^ 0x5C);
  }
  const CryptoBytes inner = hash_parts(algorithm, {inner_pad, message});
  return hash_parts(algorithm, {outer_pad, inner});
}

}  // namespace tabloom::io::xlsx
