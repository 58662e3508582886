// Reading the container and the descriptors of an encrypted OOXML package;
// every check stops at its first failure with one DecryptError.
#include "io/xlsx/crypto/encryption_info.h"

#include <cstdio>

#include "model/b64.h"
#include "package/cfb/compound_file.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

namespace {

constexpr std::string_view kPasswordKeyEncryptorUri = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
// The character limits apply to the Base64 text before decoding, the byte limits to the result.
// Since 256 characters can decode to 192 bytes, the limits of 64 and 128 bytes are still needed; a
// full 64-byte salt takes 88 characters.
constexpr std::size_t kMaxSaltChars = 256;
constexpr std::size_t kMaxIntegrityChars = 256;
constexpr std::size_t kMaxKeyFieldChars = 512;
constexpr std::size_t kMaxIntegrityBytes = 128;
constexpr std::size_t kMaxSaltBytes = 64;
constexpr char kTruncatedStandard[] = "truncated Standard encryption header";

// A real descriptor holds a handful of elements; these bounds keep a crafted
// one cheap to refuse.
package::XmlLimits descriptor_xml_limits() {
  package::XmlLimits limits;
  limits.max_depth = 32;
  limits.max_elements = 10'000;
  limits.max_attributes = 256;
  limits.max_text_bytes = 1u << 20;
  return limits;
}

// At least four upper-case hexadecimal digits, zero-padded.
std::string hex_id(std::uint32_t id) {
  // The longest result, "0x" with eight digits and the terminator, takes 11 of the 16 characters.
  // An id of 0 prints as 0x0000.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(id));
  return buf;
}

DecryptResult<std::uint32_t> standard_u32(CryptoSpan bytes, std::size_t offset) {
  std::optional<std::uint32_t> v = package::read_u32_at(bytes, offset);
  if (!v) return DecryptError::damaged(kTruncatedStandard);
  return *v;
}

DecryptResult<CryptoBytes> standard_field(CryptoSpan bytes, std::size_t offset, std::size_t size) {
  // The offset is compared first so that the subtraction can't wrap, and the size is compared with
  // what remains so that no sum can overflow.
  if (offset > bytes.size() || bytes.size() - offset < size) return DecryptError::damaged(kTruncatedStandard);
  return CryptoBytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// The key length in bytes for the algorithm id and key size in bits.
DecryptResult<std::size_t> standard_key_length(std::uint32_t alg_id, std::uint32_t key_bits) {
  // An id of 0 is accepted with 128 bits only. The fall-through order picks the message: 0x6610
  // with 128 bits is a known cipher with the wrong size and counts as damaged, while an id outside
  // 0x660E to 0x6610 is unsupported.
  if (key_bits == 128 && (alg_id == 0 || alg_id == 0x660E)) return std::size_t{16};
  if (key_bits == 192 && alg_id == 0x660F) return std::size_t{24};
  if (key_bits == 256 && alg_id == 0x6610) return std::size_t{32};
  if (alg_id < 0x660E || alg_id > 0x6610) return DecryptError::unsupported("cipher " + hex_id(alg_id));
  return DecryptError::damaged("AES with a " + std::to_string(key_bits) + "-bit key");
}

// A required Base64 attribute of at most `max_chars` characters, decoded.
DecryptResult<CryptoBytes> bounded_field(const package::XmlElement& element, std::string_view name,
                                         std::size_t max_chars, const char* oversized) {
  std::optional<std::string_view> text = element.attr(name);
  if (!text) return DecryptError::damaged("no " + std::string(name));
  // The length is checked before decoding because decode_base64_lenient sets no limit of its own.
  // `oversized` is the caller's message for this case.
  if (text->size() > max_chars) return DecryptError::damaged(oversized);
  return decode_base64_lenient(*text);
}

// No rule on the decoded size here; values that turn out too short are refused after decryption,
// in check_agile_password and decrypt_agile_package.
DecryptResult<CryptoBytes> read_key_field(const package::XmlElement& element, std::string_view name) {
  return bounded_field(element, name, kMaxKeyFieldChars, "oversized encrypted key field");
}

DecryptResult<CryptoBytes> read_integrity_field(const package::XmlElement& element, std::string_view name) {
  YXO_ASSIGN_OR_RETURN(CryptoBytes value,
                       bounded_field(element, name, kMaxIntegrityChars, "oversized integrity field"));
  // These fields are AES-CBC ciphertext, so they must be whole 16-byte blocks: a 20-byte digest is
  // stored as 32 bytes, a 64-byte one as 64.
  if (value.empty() || value.size() > kMaxIntegrityBytes || value.size() % 16 != 0)
    return DecryptError::damaged("invalid integrity field size");
  return value;
}

DecryptResult<std::uint32_t> read_spin_count(const package::XmlElement& encrypted_key, std::uint32_t max) {
  std::optional<std::int64_t> spin = encrypted_key.attr_int("spinCount");
  // Negative counts are refused before the unsigned cast, which would turn -1 into a huge number.
  // A count equal to `max` is allowed.
  if (!spin || *spin < 0) return DecryptError::damaged("no spinCount");
  if (static_cast<std::uint64_t>(*spin) > max)
    return DecryptError::damaged("a spin count of " + std::to_string(*spin) + ", more than the " +
                                 std::to_string(max) + " allowed");
  // The cast is exact, as the value is no larger than the 32-bit `max`. That limit also bounds the
  // rounds of password hashing, which start only after the descriptor has been read.
  return static_cast<std::uint32_t>(*spin);
}

// Returns a pointer into the tree of `root`, so the parsed document must outlive it. The first
// encryptor with the password URI wins; null means that there is none.
const package::XmlElement* password_key_encryptor(const package::XmlElement& root) {
  const package::XmlElement* encryptors = root.child("keyEncryptors");
  if (encryptors == nullptr) return nullptr;
  for (const package::XmlElement& encryptor : encryptors->children_named("keyEncryptor")) {
    if (encryptor.attr("uri") == kPasswordKeyEncryptorUri) return &encryptor;
  }
  return nullptr;
}

}  // namespace

std::optional<DecryptError> read_encryption_info(std::string_view bytes) {
  return read_encryption_info(bytes, DecryptLimits{});
}

// Goes through the same readers as decrypt_ooxml_package but takes no password and drops what they
// return. Nullopt means that the descriptor can be read; it says nothing about a password or the
// package's integrity.
std::optional<DecryptError> read_encryption_info(std::string_view bytes, const DecryptLimits& limits) {
  const CryptoSpan file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  DecryptResult<EncryptedStreams> streams = read_encrypted_streams(file);
  if (!streams.ok()) return std::move(streams).take_error();
  // The body is a view into the stream held by `streams`, which therefore stays in scope until the
  // last reader is done.
  DecryptResult<EncryptionBody> body = read_encryption_version(streams->encryption_info);
  if (!body.ok()) return std::move(body).take_error();
  if (body->kind == EncryptionBody::Kind::Standard) {
    DecryptResult<StandardInfo> info = read_standard_encryption_info(body->bytes);
    if (!info.ok()) return std::move(info).take_error();
  } else {
    DecryptResult<AgileInfo> info = read_agile_encryption_info(body->bytes, limits);
    if (!info.ok()) return std::move(info).take_error();
  }
  return std::nullopt;
}

DecryptResult<EncryptedStreams> read_encrypted_streams(CryptoSpan file) {
  core::Result<package::CompoundFile> cfb = package::CompoundFile::open(file);
  if (!cfb.ok()) return DecryptError::damaged(cfb.error());
  core::Result<std::optional<package::Bytes>> package_stream = cfb->read_stream("EncryptedPackage");
  if (!package_stream.ok()) return DecryptError::damaged(package_stream.error());
  // The package stream is looked up first, and the order decides the error: without it the file is
  // damaged, whatever else it holds.
  if (!package_stream->has_value()) return DecryptError::damaged("no EncryptedPackage stream");
  core::Result<std::optional<package::Bytes>> info_stream = cfb->read_stream("EncryptionInfo");
  if (!info_stream.ok()) return DecryptError::damaged(info_stream.error());
  // Reached only when there is an encrypted package but no descriptor for it, which is reported as
  // rights management and not as damage.
  if (!info_stream->has_value()) return DecryptError::unsupported("rights-management");
  return EncryptedStreams{std::move(**info_stream), std::move(**package_stream)};
}

DecryptResult<EncryptionBody> read_encryption_version(CryptoSpan encryption_info) {
  std::optional<std::uint16_t> major = package::read_u16_at(encryption_info, 0);
  std::optional<std::uint16_t> minor = package::read_u16_at(encryption_info, 2);
  if (!major || !minor) return DecryptError::damaged("truncated EncryptionInfo");
  // The two formats start their bodies at different offsets. Agile skips eight bytes, the versions
  // and four more, to reach the XML; Standard skips only the versions, so its flags are at offset
  // 0 of the body. The size check keeps subspan(8) within the data.
  if (*major == 4 && *minor == 4) {
    if (encryption_info.size() < 8) return DecryptError::damaged("truncated EncryptionInfo");
    return EncryptionBody{EncryptionBody::Kind::Agile, encryption_info.subspan(8)};
  }
  // Only the minor version marks Standard, with a major of 2, 3 or 4. So 4.2 is Standard, 4.3 is
  // reported as Extensible and 4.4 was taken as Agile above.
  if (*minor == 2 && *major >= 2 && *major <= 4)
    return EncryptionBody{EncryptionBody::Kind::Standard, encryption_info.subspan(4)};
  if (*minor == 3 && (*major == 3 || *major == 4)) return DecryptError::unsupported("Extensible");
  return DecryptError::unsupported("version " + std::to_string(*major) + "." + std::to_string(*minor));
}

DecryptResult<StandardInfo> read_standard_encryption_info(CryptoSpan body) {
  YXO_ASSIGN_OR_RETURN(const std::uint32_t flags, standard_u32(body, 0));
  if ((flags & 0x10) != 0) return DecryptError::unsupported("external");
  // Both bits must be set: flags of 0x24 pass, while 0x04 alone is reported as RC4.
  if ((flags & 0x20) == 0 || (flags & 0x04) == 0) return DecryptError::unsupported("RC4");

  YXO_ASSIGN_OR_RETURN(const std::uint32_t header_size, standard_u32(body, 4));
  // The subtraction can't wrap, because the two reads above succeeded only if the body has at
  // least eight bytes.
  if (body.size() - 8 < header_size) return DecryptError::damaged(kTruncatedStandard);
  const CryptoSpan header = body.subspan(8, header_size);
  // Read through `header` and not `body`, so a header size that is too small fails here instead of
  // taking bytes from the verifier. A size of 16, for example, stops at the key size.
  YXO_ASSIGN_OR_RETURN(const std::uint32_t alg_id, standard_u32(header, 8));
  YXO_ASSIGN_OR_RETURN(const std::uint32_t hash_id, standard_u32(header, 12));
  YXO_ASSIGN_OR_RETURN(const std::uint32_t key_bits, standard_u32(header, 16));

  StandardInfo info;
  YXO_ASSIGN_OR_RETURN(info.key_len, standard_key_length(alg_id, key_bits));
  // An id of 0 passes as SHA-1, the one hash that the Standard path computes with.
  if (hash_id != 0x8004 && hash_id != 0) return DecryptError::unsupported("hash " + hex_id(hash_id));

  // The verifier starts right after the header. With a header of 100 bytes, v is 108: the salt
  // size is at 108, the salt at 112, the encrypted verifier at 128 and its hash at 148. The four
  // bytes at v + 36 are skipped unread.
  const std::size_t v = 8 + static_cast<std::size_t>(header_size);
  YXO_ASSIGN_OR_RETURN(const std::uint32_t salt_size, standard_u32(body, v));
  if (salt_size != 16) return DecryptError::damaged("a Standard salt that isn't 16 bytes");
  YXO_ASSIGN_OR_RETURN(info.salt, standard_field(body, v + 4, 16));
  YXO_ASSIGN_OR_RETURN(info.encrypted_verifier, standard_field(body, v + 20, 16));
  // 32 bytes because the 20-byte SHA-1 digest is encrypted as two whole AES blocks.
  YXO_ASSIGN_OR_RETURN(info.encrypted_verifier_hash, standard_field(body, v + 40, 32));
  return info;
}

// Collects everything that decrypt_agile_package needs, without decrypting. Both keyData (the
// package's cipher) and encryptedKey (the password's) carry the same kind of attributes, so
// read_key_data serves both, but their hashes, salts and key lengths may differ.
DecryptResult<AgileInfo> read_agile_encryption_info(CryptoSpan xml, const DecryptLimits& limits) {
  const std::string_view text(reinterpret_cast<const char*>(xml.data()), xml.size());
  package::XlsxResult<package::XmlElement> root = package::XmlElement::parse(text, descriptor_xml_limits());
  if (!root.ok()) return DecryptError::damaged(root.error().text);

  AgileInfo info;
  const package::XmlElement* key_data = root->child("keyData");
  if (key_data == nullptr) return DecryptError::damaged("no keyData");
  YXO_ASSIGN_OR_RETURN(info.key_data, read_key_data(*key_data));

  const package::XmlElement* encryptor = password_key_encryptor(*root);
  // Key encryptors other than the password one can't be used here, so a descriptor without it is
  // reported as a certificate one.
  if (encryptor == nullptr) return DecryptError::unsupported("certificate");
  const package::XmlElement* encrypted_key = encryptor->child("encryptedKey");
  if (encrypted_key == nullptr) return DecryptError::damaged("no encryptedKey");
  YXO_ASSIGN_OR_RETURN(info.key_encryptor, read_key_data(*encrypted_key));
  YXO_ASSIGN_OR_RETURN(info.spin_count, read_spin_count(*encrypted_key, limits.max_spin_count));

  const package::XmlElement* integrity = root->child("dataIntegrity");
  // The element is required, so check_agile_integrity can count on both HMAC fields being filled.
  if (integrity == nullptr)
    return DecryptError::damaged("missing dataIntegrity; encrypted workbook integrity cannot be verified");
  YXO_ASSIGN_OR_RETURN(info.encrypted_hmac_key, read_integrity_field(*integrity, "encryptedHmacKey"));
  YXO_ASSIGN_OR_RETURN(info.encrypted_hmac_value, read_integrity_field(*integrity, "encryptedHmacValue"));

  YXO_ASSIGN_OR_RETURN(info.encrypted_verifier_hash_input,
                       read_key_field(*encrypted_key, "encryptedVerifierHashInput"));
  YXO_ASSIGN_OR_RETURN(info.encrypted_verifier_hash_value,
                       read_key_field(*encrypted_key, "encryptedVerifierHashValue"));
  YXO_ASSIGN_OR_RETURN(info.encrypted_key_value, read_key_field(*encrypted_key, "encryptedKeyValue"));
  return info;
}

// Absent names fall back to AES, CBC and SHA1, but the sizes have no default. An empty optional
// compares unequal to a number, so a missing blockSize, hashSize or saltSize fails just like a
// wrong one.
DecryptResult<KeyData> read_key_data(const package::XmlElement& element) {
  // An empty name is named as such, so that the message never shows an empty text.
  const std::string_view cipher = element.attr("cipherAlgorithm").value_or("AES");
  if (cipher != "AES") return DecryptError::unsupported(cipher.empty() ? "an unnamed cipher" : std::string(cipher));
  const std::string_view chaining = element.attr("cipherChaining").value_or("ChainingModeCBC");
  if (chaining != "ChainingModeCBC")
    return DecryptError::unsupported(chaining.empty() ? "AES with an unnamed chaining" : "AES " + std::string(chaining));
  if (element.attr_u32("blockSize") != 16u) return DecryptError::damaged("an AES block size that isn't 16");

  KeyData data;
  const std::int64_t key_bits = element.attr_int("keyBits").value_or(0);
  // An absent keyBits became 0 and is refused here. The three sizes left divide evenly into 16, 24
  // or 32 bytes.
  if (key_bits != 128 && key_bits != 192 && key_bits != 256)
    return DecryptError::damaged("AES with keyBits " + std::to_string(key_bits));
  data.key_len = static_cast<std::size_t>(key_bits / 8);

  const std::string_view hash_text = element.attr("hashAlgorithm").value_or("SHA1");
  std::optional<HashAlgorithm> hash = parse_hash_algorithm(hash_text);
  if (!hash) return DecryptError::unsupported(hash_text.empty() ? "an unnamed hash" : std::string(hash_text) + " hash");
  data.hash = *hash;
  // The digest size of the named hash must be stated as well: SHA512 goes with a hashSize of 64,
  // and any other number is an error.
  if (element.attr_u32("hashSize") != model::digest_size(data.hash))
    return DecryptError::damaged("hashSize does not match hashAlgorithm");

  std::optional<std::string_view> salt_text = element.attr("saltValue");
  if (!salt_text) return DecryptError::damaged("no saltValue");
  if (salt_text->size() > kMaxSaltChars) return DecryptError::damaged("oversized saltValue");
  YXO_ASSIGN_OR_RETURN(data.salt, decode_base64_lenient(*salt_text));
  // Checked on the decoded bytes, because the character limit above still lets through more than
  // 64.
  if (data.salt.empty() || data.salt.size() > kMaxSaltBytes)
    return DecryptError::damaged("a salt that isn't 1 to 64 bytes");
  if (element.attr_u32("saltSize") != data.salt.size())
    return DecryptError::damaged("saltSize does not match saltValue");
  return data;
}

// The match is exact and case-sensitive, with two spellings for each hash; "sha1" gives nullopt,
// which read_key_data reports as unsupported.
std::optional<HashAlgorithm> parse_hash_algorithm(std::string_view text) {
  if (text == "SHA1" || text == "SHA-1") return HashAlgorithm::Sha1;
  if (text == "SHA256" || text == "SHA-256") return HashAlgorithm::Sha256;
  if (text == "SHA384" || text == "SHA-384") return HashAlgorithm::Sha384;
  if (text == "SHA512" || text == "SHA-512") return HashAlgorithm::Sha512;
  return std::nullopt;
}

// Decodes without a size limit, so callers have to bound the text first, as bounded_field and
// read_key_data do. Text that can't be decoded becomes a damaged error.
DecryptResult<CryptoBytes> decode_base64_lenient(std::string_view text) {
  core::Result<model::Bytes> bytes = model::base64_decode(text, model::kBase64NoLimit);
  if (!bytes.ok()) return DecryptError::damaged(bytes.error());
  return std::move(bytes).value();
}

}  // namespace tabloom::io::xlsx
