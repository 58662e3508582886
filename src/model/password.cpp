// Password hashes: the iterated SHA-2 scheme, the legacy verifier, salts,
// verification and the JSON form.
#include "model/password.h"

#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "model/b64.h"
#include "model/digest.h"
#include "model/record_codec.h"
#include "platform/random.h"

namespace tabloom::model {

namespace {

constexpr std::string_view kVariants[] = {"Legacy", "Iterated"};

std::vector<char16_t> utf16_units(std::string_view text) {
  std::vector<char16_t> units;
  units.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = core::decode_utf8(text, pos);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  return units;
}

// H0 = D(salt || UTF-16LE password); Hi+1 = D(Hi || i as u32 LE) for i < n.
std::vector<std::uint8_t> iterated_digest(DigestAlgorithm algorithm, std::string_view password,
                                          std::span<const std::uint8_t> salt, std::uint32_t spin_count) {
  Digest d(algorithm);
  const std::size_t size = d.size();
  std::uint8_t buf[64 + 4];
  d.update(salt);
  d.update(utf16le_bytes(password));
  d.finish_into(std::span<std::uint8_t>(buf, size));
  for (std::uint32_t i = 0; i < spin_count; ++i) {
    buf[size + 0] = static_cast<std::uint8_t>(i);
    buf[size + 1] = static_cast<std::uint8_t>(i >> 8);
    buf[size + 2] = static_cast<std::uint8_t>(i >> 16);
    buf[size + 3] = static_cast<std::uint8_t>(i >> 24);
    d.update(std::span<const std::uint8_t>(buf, size + 4));
    d.finish_into(std::span<std::uint8_t>(buf, size));
  }
  return std::vector<std::uint8_t>(buf, buf + size);
}

core::Result<bool> verify_iterated(const IteratedPasswordHash& h, std::string_view password) {
  static constexpr char kDamaged[] = "the stored password hash is damaged";
  if (h.algorithm.empty()) return core::make_error(kDamaged);
  if (h.spin_count > kMaxVerifySpinCount)
    return core::make_error("the password uses a spin count of " + std::to_string(h.spin_count) +
                            ", more than the " + std::to_string(kMaxVerifySpinCount) + " allowed");
  core::Result<Bytes> expected = base64_decode(h.hash, kBase64NoLimit);
  if (!expected.ok()) return core::make_error(kDamaged);
  core::Result<Bytes> salt = base64_decode(h.salt, kBase64NoLimit);
  if (!salt.ok()) return core::make_error(kDamaged);

  std::string name = core::to_ascii_upper(h.algorithm);
  for (char& c : name)
    if (c == '_') c = '-';
  DigestAlgorithm algorithm;
  if (name == "SHA-512") {
    algorithm = DigestAlgorithm::Sha512;
  } else if (name == "SHA-384") {
    algorithm = DigestAlgorithm::Sha384;
  } else if (name == "SHA-256") {
    algorithm = DigestAlgorithm::Sha256;
  } else {
    return core::make_error("passwords hashed with " + h.algorithm + " aren't supported");
  }
  std::vector<std::uint8_t> actual = iterated_digest(algorithm, password, *salt, h.spin_count);
  return constant_time_equal(actual, *expected);
}

namespace rc = record_codec;

constexpr auto kIteratedHash =
    rc::schema<IteratedPasswordHash>("struct variant PasswordHash::Iterated",
                                     rc::field<&IteratedPasswordHash::algorithm, rc::Str>("algorithm"),
                                     rc::field<&IteratedPasswordHash::hash, rc::Str>("hash"),
                                     rc::field<&IteratedPasswordHash::salt, rc::Str>("salt"),
                                     rc::field<&IteratedPasswordHash::spin_count, rc::U32>("spin_count"));

// {"Legacy": verifier} or {"Iterated": {...}}.
using PasswordHashCodec =
    rc::Variants<kVariants, rc::newtype<&LegacyPasswordHash::verifier, rc::U16>, kIteratedHash>;

}  // namespace

std::vector<std::uint8_t> utf16le_bytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t u : utf16_units(text)) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

PasswordHash PasswordHash::new_iterated(std::string_view password, std::span<const std::uint8_t> salt) {
  IteratedPasswordHash h;
  h.algorithm = "SHA-512";
  h.hash = base64_encode(iterated_digest(DigestAlgorithm::Sha512, password, salt, kNewHashSpinCount));
  h.salt = base64_encode(salt);
  h.spin_count = kNewHashSpinCount;
  return PasswordHash(std::move(h));
}

core::Result<PasswordHash> PasswordHash::create(std::string_view password) {
  YXO_ASSIGN_OR_RETURN(PasswordSalt salt, os_password_salt());
  return new_iterated(password, salt);
}

core::Result<bool> PasswordHash::verify(std::string_view password) const {
  if (const auto* legacy = std::get_if<LegacyPasswordHash>(&v_))
    return legacy_password_hash(password) == legacy->verifier;
  return verify_iterated(std::get<IteratedPasswordHash>(v_), password);
}

std::uint16_t legacy_password_hash(std::string_view password) {
  std::vector<char16_t> units = utf16_units(password);
  auto rot = [](std::uint16_t h) -> std::uint16_t {
    return static_cast<std::uint16_t>(((h >> 14) & 1) | ((h << 1) & 0x7FFF));
  };
  std::uint16_t h = 0;
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    std::uint8_t low = static_cast<std::uint8_t>(*it & 0xFF);
    std::uint8_t b = low != 0 ? low : static_cast<std::uint8_t>(*it >> 8);
    h = static_cast<std::uint16_t>(rot(h) ^ b);
  }
  h = static_cast<std::uint16_t>(rot(h) ^ static_cast<std::uint16_t>(units.size() & 0xFFFF));
  return static_cast<std::uint16_t>(h ^ 0xCE4B);
}

PasswordSalt derive_password_salt(std::string_view seed) {
  std::vector<std::uint8_t> d = digest_bytes(DigestAlgorithm::Sha512, seed);
  PasswordSalt salt{};
  for (std::size_t i = 0; i < salt.size(); ++i) salt[i] = d[i];
  return salt;
}

core::Result<PasswordSalt> os_password_salt() {
  PasswordSalt salt{};
  if (!platform::os_random_bytes(salt)) return core::make_error("the system's random source failed");
  return salt;
}

void PasswordHash::write_json(core::json::Writer& w) const { PasswordHashCodec::write(w, v_); }

core::Result<PasswordHash> PasswordHash::read_json(core::json::Source& src) {
  std::variant<LegacyPasswordHash, IteratedPasswordHash> v;
  YXO_TRY(PasswordHashCodec::read(src, v));
  return std::visit([](auto&& h) { return PasswordHash(std::move(h)); }, std::move(v));
}

}  // namespace tabloom::model
