// The automation session policy: the command allow-list, the path rules
// (reserved device names, roots, resolution of paths whose end is missing),
// the per-command scope that confines the file gates, and the confined opens
// the gates go through.
#include "engine/automation.h"

#include <cerrno>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/engine.h"
#include "platform/fd_file.h"
#include "platform/files.h"

namespace tabloom::engine {

namespace fs = std::filesystem;

// Decides which commands may run and which files they may touch. automation_check_command tests an
// id and returns an AutomationScope that puts the engine's policy in a thread-local slot. The file
// gates read that slot, so the scope must live on the same thread for as long as the command works
// with files. Under a policy with roots, the gates pass paths through locate, and the opening
// gates then open relative to a folder handle that AutomationPolicy::make obtained. With no
// policy, or one without roots, paths are not confined.
core::Status check_no_nul_in_paths(const core::json::JsonValue& params) {
  using core::json::JsonValue;
  // An explicit stack replaces recursion, so deeply nested parameters do not use up the call
  // stack.
  std::vector<const JsonValue*> work{&params};
  while (!work.empty()) {
    const JsonValue* v = work.back();
    work.pop_back();
    if (v->is_array()) {
      for (const JsonValue& item : v->items()) work.push_back(&item);
    } else if (v->is_object()) {
      for (const auto& [key, value] : v->members()) {
        const std::optional<std::string_view> fault =
            value.is_string() ? platform::path_fault(value.as_string()) : std::nullopt;
        if (fault) {
          // The fault counts only if the member's name contains "path" or "file" in any ASCII
          // case: "filePath" is checked, "title" is not.
          const std::string lowered = core::to_ascii_lower(key);
          if (lowered.find("path") != std::string::npos || lowered.find("file") != std::string::npos) {
            return core::make_error("`" + key + "` " + std::string(*fault));
          }
        }
        work.push_back(&value);
      }
    }
  }
  return core::ok_status();
}

namespace {

thread_local AutomationPolicyRef t_current_policy;

std::string rejected(std::string_view reason, std::string_view path) {
  return "automation path rejected: " + std::string(reason) + ": " + std::string(path);
}

std::string not_granted(AccessMode mode, std::string_view path) {
  return "automation filesystem access is not granted: " + std::string(access_mode_name(mode)) +
         " root is absent: " + std::string(path);
}

// The root as shown in messages: without the Windows long-path prefix.
std::string root_text(const fs::path& root) {
  std::string text = root.string();
  constexpr std::string_view kLongPrefix = "\\\\?\\";
  if (text.compare(0, kLongPrefix.size(), kLongPrefix) == 0) text.erase(0, kLongPrefix.size());
  return text;
}

std::string outside_reason(AccessMode mode, const fs::path& root) {
  return "outside the " + std::string(access_mode_name(mode)) + " root " + root_text(root);
}

// Something is at the path (a final link is not followed).
bool exists_no_follow(const fs::path& path) { return platform::path_exists_no_follow(path.string()); }

// Accepts a name that can be joined to a folder without leaving it: ".." would climb, and a name
// with a root would replace the folder in the join.
bool is_plain_name(const fs::path& name) {
  return !name.empty() && name != "." && name != ".." && !name.has_root_path();
}

// Where the checked path leads (resolved), or the refusal text.
using Located = std::variant<fs::path, std::string>;

// A read resolves the whole path, links included, and compares the result with the root. A write
// resolves the folder first and joins the name afterwards, because the file may not exist yet and
// its name may itself be a link.
Located locate(const fs::path& root, std::string_view path, AccessMode mode) {
  if (path.empty()) return rejected("path is empty", path);
  const fs::path given{std::string(path)};
  // Every component is tested, so a device name used as a folder is refused too.
  for (const fs::path& part : given) {
    if (is_reserved_device_name(part.string()))
      return rejected("reserved device names are not allowed", path);
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(given, ec);
  if (ec) return rejected("cannot resolve (" + ec.message() + ")", path);

  if (mode == AccessMode::Read) {
    core::Result<fs::path> resolved = resolve_allowing_missing(absolute);
    if (!resolved.ok()) return rejected("cannot resolve", path);
    if (!path_within_root(root, *resolved)) return rejected(outside_reason(mode, root), path);
    return std::move(resolved).value();
  }

  const fs::path name = absolute.filename();
  if (!is_plain_name(name)) return rejected("not a file name", path);
  if (!absolute.has_parent_path() || absolute.parent_path() == absolute) return rejected("no folder", path);
  core::Result<fs::path> folder = resolve_allowing_missing(absolute.parent_path());
  if (!folder.ok()) return rejected("cannot resolve", path);
  fs::path candidate = *folder / name;
  if (!path_within_root(root, candidate)) return rejected(outside_reason(mode, root), path);
  // With nothing at the path, candidate is final. Otherwise the name may be a link: under root
  // /out, /out/a.txt linking to /etc/x passes the test above and is refused below because of its
  // target.
  if (!exists_no_follow(absolute)) return candidate;
  fs::path existing = fs::canonical(absolute, ec);
  if (ec) return rejected("a link that leads nowhere", path);
  if (!path_within_root(root, existing)) return rejected(outside_reason(mode, root), path);
  return existing;
}

CommandError os_failure(std::string_view path, int error) {
  return CommandError::failed(std::string(path) + ": " + platform::error_text(error));
}

// The failure of an open beneath a root, in the policy's terms where the
// resolution was stopped.
CommandError beneath_failure(std::string_view path, AccessMode mode, const fs::path& root, int error) {
  // EXDEV and ELOOP are worded like the refusals of locate, so a caller sees the same message
  // whether the check or the open stopped the path. Other codes keep the system's text.
  if (error == EXDEV) return CommandError::failed(rejected(outside_reason(mode, root), path));
  if (error == ELOOP) return CommandError::failed(rejected("cannot resolve", path));
  return os_failure(path, error);
}

// Expects a candidate already found within the root. With root /srv/in, /srv/in/a/b.csv gives
// a/b.csv and the root itself gives ".".
std::string relative_to(const fs::path& root, const fs::path& candidate) {
  const fs::path rel = candidate.lexically_relative(root);
  return rel.empty() ? std::string(".") : rel.string();
}

}  // namespace

std::string automation_rejection(std::string_view reason, std::string_view path) { return rejected(reason, path); }

std::string_view access_mode_name(AccessMode mode) { return mode == AccessMode::Read ? "read" : "write"; }

void CommandAllowList::add_entry(std::string_view entry) {
  if (entry.size() >= 2 && entry.substr(entry.size() - 2) == ".*") {
    // Only the star is cut; the dot stays in the prefix. "data.*" is kept as "data.", which allows
    // "data.sort" but not "database.open".
    group_prefixes.emplace(entry.substr(0, entry.size() - 1));
  } else {
    ids.emplace(entry);
  }
}

bool CommandAllowList::allows(std::string_view id) const {
  if (ids.find(id) != ids.end()) return true;
  for (const std::string& prefix : group_prefixes) {
    if (id.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

core::Result<AutomationPolicy> AutomationPolicy::make(std::optional<CommandAllowList> allowed_commands,
                                                      std::optional<std::string> read_root,
                                                      std::optional<std::string> write_root) {
  AutomationPolicy policy;
  policy.allowed_commands_ = std::move(allowed_commands);
  // The path is stored in canonical form because path_within_root compares it, component by
  // component, with resolved paths. Path and handle are set together, after both steps succeed, so
  // a root that is present has its handle.
  auto open_root = [](const std::string& given, std::optional<fs::path>& path,
                      platform::FileHandle& handle) -> core::Status {
    std::error_code ec;
    fs::path resolved = fs::canonical(fs::path(given), ec);
    if (ec) return core::make_error(given + ": " + ec.message());
    platform::OpenOutcome opened = platform::open_root_folder(resolved.string());
    if (!opened.ok()) {
      if (opened.error == ENOTDIR) return core::make_error(given + ": not a folder");
      return core::make_error(given + ": " + platform::error_text(opened.error));
    }
    path = std::move(resolved);
    handle = std::move(opened.handle);
    return core::ok_status();
  };
  if (read_root) YXO_TRY(open_root(*read_root, policy.read_root_, policy.read_handle_));
  if (write_root) YXO_TRY(open_root(*write_root, policy.write_root_, policy.write_handle_));
  // One root confines both modes: with only a read root, check_path refuses every write as not
  // granted.
  policy.fs_confined_ = policy.read_root_.has_value() || policy.write_root_.has_value();
  return policy;
}

std::optional<std::string> AutomationPolicy::check_command(std::string_view id) const {
  // Without a list every command may run; a list that is present but empty allows none.
  if (!allowed_commands_ || allowed_commands_->allows(id)) return std::nullopt;
  return "command `" + std::string(id) +
         "` is not allowed: it is not on this session's --allow-commands list";
}

std::optional<std::string> AutomationPolicy::check_path(std::string_view path, AccessMode mode) const {
  if (!fs_confined_) return std::nullopt;
  const std::optional<fs::path>& root = mode == AccessMode::Read ? read_root_ : write_root_;
  if (!root) return not_granted(mode, path);
  Located located = locate(*root, path, mode);
  if (std::string* refusal = std::get_if<std::string>(&located)) return std::move(*refusal);
  return std::nullopt;
}

const platform::FileHandle* AutomationPolicy::root_handle(AccessMode mode) const {
  const platform::FileHandle& handle = mode == AccessMode::Read ? read_handle_ : write_handle_;
  return handle.valid() ? &handle : nullptr;
}

void install_automation_policy(Engine& engine, AutomationPolicyRef policy) {
  engine.automation_policy = std::move(policy);
}

void clear_automation_policy(Engine& engine) { engine.automation_policy.reset(); }

AutomationScope::AutomationScope(AutomationPolicyRef policy) : previous_(t_current_policy) {
  // A null policy leaves the current one in force, so a nested command on an engine without a
  // policy stays under the outer limits.
  if (policy) t_current_policy = std::move(policy);
}

AutomationScope::~AutomationScope() {
  // Each scope puts back what it found, so scopes must end in reverse order on the thread that
  // made them.
  if (active_) t_current_policy = std::move(previous_);
}

// The source goes inactive; otherwise its destructor would restore the slot while the new owner
// still needs it. automation_check_command hands its scope out by value and depends on this.
AutomationScope::AutomationScope(AutomationScope&& other) noexcept
    : previous_(std::move(other.previous_)), active_(std::exchange(other.active_, false)) {}

CommandResult<AutomationScope> automation_check_command(const Engine& engine, std::string_view id) {
  if (engine.automation_policy) {
    if (std::optional<std::string> refusal = engine.automation_policy->check_command(id))
      return CommandError::failed(std::move(*refusal));
  }
  // An enclosing command's policy still holds for the commands it runs.
  const AutomationPolicyRef outer = t_current_policy;
  if (outer && outer != engine.automation_policy) {
    if (std::optional<std::string> refusal = outer->check_command(id))
      return CommandError::failed(std::move(*refusal));
  }
  // The caller must hold on to the result; dropping it puts the previous policy back at once.
  return AutomationScope(engine.automation_policy);
}

AutomationPolicyRef current_automation_policy() { return t_current_policy; }

// This tests the path without opening it, and the file system may change afterwards.
// automation_open_for_read therefore runs locate again for itself.
CommandStatus automation_check_read(std::string_view path) {
  const AutomationPolicyRef policy = current_automation_policy();
  if (!policy) return CommandOk{};
  if (std::optional<std::string> refusal = policy->check_path(path, AccessMode::Read))
    return CommandError::failed(std::move(*refusal));
  return CommandOk{};
}

CommandStatus automation_check_write(std::string_view path) {
  const AutomationPolicyRef policy = current_automation_policy();
  if (!policy) return CommandOk{};
  if (std::optional<std::string> refusal = policy->check_path(path, AccessMode::Write))
    return CommandError::failed(std::move(*refusal));
  return CommandOk{};
}

CommandResult<platform::FileHandle> automation_open_for_read(std::string_view path) {
  const AutomationPolicyRef policy = current_automation_policy();
  if (!policy || !policy->fs_confined()) {
    // Unconfined: the plain open of the path, links followed.
    platform::OpenOutcome opened = platform::open_for_read(std::string(path));
    if (!opened.ok()) return os_failure(path, opened.error);
    return std::move(opened.handle);
  }
  const std::optional<fs::path>& root = policy->read_root();
  if (!root) return CommandError::failed(not_granted(AccessMode::Read, path));
  Located located = locate(*root, path, AccessMode::Read);
  if (std::string* refusal = std::get_if<std::string>(&located))
    return CommandError::failed(std::move(*refusal));
  const std::string rel = relative_to(*root, std::get<fs::path>(located));
  // The dereference relies on make storing the root and its handle together.
  const platform::FileHandle& root_handle = *policy->root_handle(AccessMode::Read);

  // Look first through a handle that opens nothing, so a FIFO or a device
  // is refused without being opened.
  platform::OpenOutcome inspected = platform::open_beneath(root_handle, rel, platform::OpenPurpose::Inspect);
  if (!inspected.ok()) return beneath_failure(path, AccessMode::Read, *root, inspected.error);
  const platform::NodeStatus seen = platform::node_status(inspected.handle);
  if (!seen.ok()) return os_failure(path, seen.error);
  if (seen.info.kind != platform::NodeKind::Regular)
    return CommandError::failed(rejected("not a regular file", path));

  platform::OpenOutcome opened = platform::open_beneath(root_handle, rel, platform::OpenPurpose::Read);
  if (!opened.ok()) return beneath_failure(path, AccessMode::Read, *root, opened.error);
  const platform::NodeStatus now = platform::node_status(opened.handle);
  if (!now.ok()) return os_failure(path, now.error);
  // The name is resolved twice, so another file may have taken its place in between. Device and
  // inode identify the file, and the inspected handle stays open until return, which keeps its
  // inode number from being reused.
  if (now.info.device != seen.info.device || now.info.inode != seen.info.inode)
    return CommandError::failed(rejected("the file changed while it was being opened", path));
  return std::move(opened.handle);
}

CommandResult<WriteFolder> automation_open_write_folder(std::string_view path, const fs::path& destination) {
  // The result pairs the open folder with the bare file name, so the file can be created relative
  // to the handle. The file itself is not opened here, and path, when unconfined, serves only for
  // messages.
  const AutomationPolicyRef policy = current_automation_policy();
  std::string name = destination.filename().string();
  if (!is_plain_name(destination.filename()))
    return CommandError::failed(std::string(path) + ": not a file name");
  const fs::path folder = destination.parent_path();
  if (!policy || !policy->fs_confined()) {
    platform::OpenOutcome opened = platform::open_root_folder(folder.string());
    if (!opened.ok()) return os_failure(path, opened.error);
    // The last member is true whenever a policy is in force, even one without roots.
    return WriteFolder{std::move(opened.handle), std::move(name), policy != nullptr};
  }
  const std::optional<fs::path>& root = policy->write_root();
  if (!root) return CommandError::failed(not_granted(AccessMode::Write, path));
  // Both must pass: the path as the command gave it and the destination the write will go to.
  for (std::string_view checked : {path, std::string_view(destination.native())}) {
    Located located = locate(*root, checked, AccessMode::Write);
    if (std::string* refusal = std::get_if<std::string>(&located))
      return CommandError::failed(std::move(*refusal));
  }
  // The open below uses the folder as spelled, not as locate resolved it. If /tmp/l links to the
  // root /srv/out, a destination in /tmp/l passes locate but is refused here, since no path
  // relative to the root can be cut from it.
  if (!path_within_root(*root, folder))
    return CommandError::failed(rejected(outside_reason(AccessMode::Write, *root), path));
  platform::OpenOutcome opened = platform::open_beneath(
      *policy->root_handle(AccessMode::Write), relative_to(*root, folder), platform::OpenPurpose::Folder);
  if (!opened.ok()) return beneath_failure(path, AccessMode::Write, *root, opened.error);
  return WriteFolder{std::move(opened.handle), std::move(name), true};
}

bool is_reserved_device_name(std::string_view name) {
  // Only the part before the first dot counts: "nul.tar.gz" is tested as "nul" and is reserved.
  std::string_view base = name.substr(0, name.find('.'));
  // Trailing white space, Unicode's definition, one code point at a time.
  while (!base.empty()) {
    // Steps back over UTF-8 continuation bytes to the start of the last code point, so a space of
    // several bytes is removed whole. "CON .txt" is reduced to "CON".
    std::size_t start = base.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(base[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    const char32_t cp = core::decode_utf8(base, pos);
    if (!core::is_white_space(cp)) break;
    base = base.substr(0, start);
  }
  for (std::string_view reserved : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (core::equals_ascii_ci(base, reserved)) return true;
  }
  if (base.size() < 4) return false;
  const std::string_view head = base.substr(0, 3);
  if (!core::equals_ascii_ci(head, "COM") && !core::equals_ascii_ci(head, "LPT")) return false;
  const std::string_view tail = base.substr(3);
  // COM1 matches, but COM10 does not: its two-byte tail is neither one digit nor a superscript.
  if (tail.size() == 1) return tail[0] >= '0' && tail[0] <= '9';
  // The superscript digits one, two and three.
  return tail == "\u00B9" || tail == "\u00B2" || tail == "\u00B3";
}

// Whole components are compared, not characters, so /srv/data2 is not within /srv/data, while the
// root is within itself. The test is purely lexical and follows no links, so its answer is about
// the real location only for resolved paths.
bool path_within_root(const fs::path& root, const fs::path& candidate) {
  auto r = root.begin();
  auto c = candidate.begin();
  for (; r != root.end(); ++r, ++c) {
    // A trailing separator gives an empty last component: it adds nothing.
    if (r->empty() && std::next(r) == root.end()) break;
    if (c == candidate.end() || *r != *c) return false;
  }
  return true;
}

// Canonicalizes the longest part that exists and appends the rest unchanged. If only /srv/in
// exists, /srv/in/new/a.txt collects a.txt, then new, and the reverse loop joins them back in path
// order.
core::Result<fs::path> resolve_allowing_missing(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  if (!ec) return resolved;
  std::vector<fs::path> missing;
  fs::path current = path;
  while (!exists_no_follow(current)) {
    const fs::path name = current.filename();
    // The missing names are appended without being resolved, so "..", "." and an empty name are
    // refused here.
    if (!is_plain_name(name)) return core::make_error("cannot resolve");
    missing.push_back(name);
    if (!current.has_parent_path() || current.parent_path() == current)
      return core::make_error("cannot resolve");
    current = current.parent_path();
  }
  // The part found may be a link whose target is missing. canonical then fails, and the path is
  // refused rather than treated as a new name.
  fs::path base = fs::canonical(current, ec);
  if (ec) return core::make_error("cannot resolve");
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) base /= *it;
  return base;
}

}  // namespace tabloom::engine
