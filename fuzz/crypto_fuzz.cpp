// Fuzz target: password-encrypted packages. Any bytes, read as a whole file
// and (when they are not a compound file) as an EncryptionInfo stream, give
// either a package no larger than the input or one DecryptError: never a
// wrong password from the descriptor alone, never an empty text for a damaged
// or unsupported file; decryption stops at the same descriptor error that
// reading the descriptor gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "io/xlsx/crypto/decrypt.h"
#include "io/xlsx/crypto/encryption_info.h"

namespace tabloom::fuzz {
namespace {

using io::DecryptError;
using io::xlsx::CryptoSpan;
using io::xlsx::DecryptLimits;

// The password of the seed files; a low spin-count cap keeps one run short.
constexpr std::string_view kPassword = "Secret1";
constexpr DecryptLimits kLimits{2000};

void check_decrypt_error(const DecryptError& error, std::string_view where) {
  if (error.kind == DecryptError::Kind::WrongPassword) {
    FUZZ_CHECK(error.detail.empty(), where << ": a wrong password with a text");
  } else {
    FUZZ_CHECK(!error.detail.empty(), where << ": an error without a text");
  }
}

void check_file(std::string_view bytes) {
  const std::optional<DecryptError> info = io::xlsx::read_encryption_info(bytes, kLimits);
  if (info) {
    check_decrypt_error(*info, "descriptor");
    FUZZ_CHECK(info->kind != DecryptError::Kind::WrongPassword, "a wrong password without a password");
  }
  io::xlsx::DecryptResult<std::string> plain = io::xlsx::decrypt_ooxml_package(bytes, kPassword, kLimits);
  if (!plain.ok()) {
    check_decrypt_error(plain.error(), "decryption");
    if (info) FUZZ_CHECK(plain.error() == *info, "decryption stopped elsewhere: " << quote_bytes(plain.error().detail));
    return;
  }
  FUZZ_CHECK(!info, "decrypted a file whose descriptor was refused");
  FUZZ_CHECK(plain->size() <= bytes.size(), "a package larger than the file");
}

// The bytes as an EncryptionInfo stream, with an empty package and with the
// stream itself as the package.
void check_encrypted_stream(CryptoSpan stream) {
  io::xlsx::DecryptResult<io::xlsx::EncryptionBody> body = io::xlsx::read_encryption_version(stream);
  if (!body.ok()) {
    check_decrypt_error(body.error(), "version");
    return;
  }
  for (CryptoSpan package : {CryptoSpan(), stream}) {
    io::xlsx::DecryptResult<std::string> plain =
        body->kind == io::xlsx::EncryptionBody::Kind::Standard
            ? io::xlsx::decrypt_standard_package(body->bytes, package, kPassword)
            : io::xlsx::decrypt_agile_package(body->bytes, package, kPassword, kLimits);
    if (!plain.ok()) {
      check_decrypt_error(plain.error(), "stream");
      continue;
    }
    FUZZ_CHECK(plain->size() + 8 <= package.size(), "a package larger than its stream");
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view bytes = fuzz::as_text(data, size);
  fuzz::check_file(bytes);
  if (!bytes.starts_with("\xD0\xCF\x11\xE0")) fuzz::check_encrypted_stream(io::xlsx::CryptoSpan(data, size));
  return 0;
}
