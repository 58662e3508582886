// Parameters as a user writes them on the command line and in scripts: a
// path holding a NUL is refused for every path parameter of the registry
// (read from the rows' specs) before anything is read or written, and whole
// numbers written as 3.0 or 3e0 count as the integers they are.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_process.h"
#include "engine/registry.h"

namespace tabloom::cli::test {
namespace cli_param_forms_test {
namespace {

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") out.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Each step given once by --cmd and once as the line of a script.
struct Form {
  const char* name;
  bool script;
};
constexpr Form kForms[] = {{"--cmd", false}, {"--script", true}};

// The arguments that run `step` in the form, and how the refusal names it.
std::vector<std::string> step_args(const ScratchDir& dir, const Form& form, const std::string& step) {
  if (!form.script) return {"--cmd", step};
  const std::string script = dir.path("steps.jsonl");
  write_file(script, step + "\n");
  return {"--script", script};
}
// How a refusal of the `n`th step names it (the refusal names the command).
std::string step_source(const ScratchDir& dir, const Form& form, std::size_t n) {
  const std::string number = std::to_string(n);
  return "step " + number + " (" + (form.script ? dir.path("steps.jsonl") + ":" + number : "--cmd") + ")";
}

TEST(CliParamForms, APathHoldingANulIsRefusedForEveryPathParameter) {
  ScratchDir dir;
  const std::string book = dir.path("keep.xlsx");
  const ProcessResult made = run_cli({"run", "--quiet", "--out", book, "--cmd", R"j(cell.set {"cell":"A1","input":"kept"})j"});
  ASSERT_EQ(made.code, 0) << made.err;
  const std::string before = read_file(book);
  std::vector<std::string> commands;
  for (const engine::CommandDescriptor& command : engine::command_registry()) {
    for (const engine::ParamSpec& spec : command.param_specs) {
      if (spec.type == engine::ParamType::Path) commands.push_back(std::string(command.id) + " " + std::string(spec.name));
    }
  }
  for (const char* expected : {"file.saveAs path", "file.exportPdf path", "file.open path", "insert.picture path"})
    ASSERT_NE(std::find(commands.begin(), commands.end(), expected), commands.end()) << expected;
  for (const std::string& entry : commands) {
    const std::string id = entry.substr(0, entry.find(' '));
    const std::string name = entry.substr(entry.find(' ') + 1);
    const std::string step = id + R"( {")" + name + R"(":")" + book + R"(\u0000.csv"})";
    for (const Form& form : kForms) {
      SCOPED_TRACE(entry + " by " + form.name);
      std::vector<std::string> args = {"run", "--in", book};
      for (std::string& a : step_args(dir, form, step)) args.push_back(std::move(a));
      const ProcessResult r = run_cli(args);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "yxo-sheets-cli: " + step_source(dir, form, 1) + ": invalid parameters for `" + id + "`: `" +
                           name + "` holds a NUL character; no file has such a name\n");
      EXPECT_EQ(read_file(book), before);
      if (form.script) std::remove(dir.path("steps.jsonl").c_str());
      EXPECT_EQ(entries_of(dir.dir()), std::vector<std::string>{"keep.xlsx"});
    }
  }
}

TEST(CliParamForms, WholeNumbersWithAFractionOrAnExponentAreIntegers) {
  struct Case {
    std::vector<std::string> steps;
    std::string print;
    std::string out;  // the printed cell, or the refusal after "step N (...): "
    bool refused = false;
  };
  const auto insert = [](const std::string& count) {
    return std::vector<std::string>{R"(cell.set {"cell":"A1","input":"top"})",
                                    R"(home.insertRows {"rows":"1:1","count":)" + count + "}"};
  };
  const auto undo = [](const std::string& steps) {
    return std::vector<std::string>{R"(cell.set {"cell":"A1","input":"1"})", R"(cell.set {"cell":"A1","input":"2"})",
                                    R"(cell.set {"cell":"A1","input":"3"})", R"(edit.undo {"steps":)" + steps + "}"};
  };
  std::vector<Case> cases;
  for (const char* three : {"3", "3.0", "3e0", "30e-1", "0.3e1"}) cases.push_back({insert(three), "A1:A4", "\n\n\ntop\n"});
  for (const char* two : {"2", "2.0", "2e0"}) cases.push_back({undo(two), "A1", "1\n"});
  cases.push_back({insert("2.5"), "A1:A4",
                   "invalid parameters for `home.insertRows`: `count` must be a whole number of at least 1", true});
  for (const Case& c : cases) {
    for (const Form& form : kForms) {
      SCOPED_TRACE(c.steps.back() + " by " + form.name);
      ScratchDir dir;
      std::vector<std::string> args = {"run", "--quiet", "--print", c.print};
      if (form.script) {
        std::string text;
        for (const std::string& s : c.steps) text += s + "\n";
        write_file(dir.path("steps.jsonl"), text);
        args.insert(args.end(), {"--script", dir.path("steps.jsonl")});
      } else {
        for (const std::string& s : c.steps) args.insert(args.end(), {"--cmd", s});
      }
      const ProcessResult r = run_cli(args);
      if (!c.refused) {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        continue;
      }
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.err, "yxo-sheets-cli: " + step_source(dir, form, c.steps.size()) + ": " + c.out + "\n");
    }
  }
}

}  // namespace
}  // namespace cli_param_forms_test
}  // namespace tabloom::cli::test
