// The check that a lambda's calls repeat alike: a walk over its body and
// over every lambda and defined-name formula the body may reach, looking
// for volatile functions.
#include "calc/internal/lambda_purity.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/language.h"
#include "formula/parser.h"
#include "functions/catalog.h"
#include "model/workbook.h"

namespace tabloom::calc {

namespace {

using formula::Expr;

// Trees (bodies and defined-name formulas) one check walks at most.
constexpr std::size_t kMaxPurityTrees = 256;

bool is_catalog_function(std::string_view name) {
  return functions::find_catalog_row(core::to_ascii_upper(name)) != nullptr;
}

bool names_volatile_function(std::string_view name) {
  const functions::CatalogRow* row = functions::find_catalog_row(core::to_ascii_upper(name));
  return row != nullptr && row->is_volatile;
}

class PurityWalk {
 public:
  explicit PurityWalk(const Evaluator& evaluator) : evaluator_(evaluator), workbook_(evaluator.workbook()) {}

  bool run(const Lambda& lambda) {
    add_lambda(lambda);
    while (pure_ && !todo_.empty()) {
      const Pending next = todo_.back();
      todo_.pop_back();
      next.tree->walk([&](const Expr& e) { visit(e, next); });
    }
    return pure_;
  }

 private:
  // A tree still to walk, with the bindings its names may reach.
  struct Pending {
    const Expr* tree;
    const std::vector<Binding>* captured;
    std::uint64_t sheet;
  };

  void add_tree(const Expr* tree, const std::vector<Binding>* captured, std::uint64_t sheet) {
    if (++trees_ > kMaxPurityTrees) {
      pure_ = false;
      return;
    }
    todo_.push_back(Pending{tree, captured, sheet});
  }

  void add_lambda(const Lambda& lambda) {
    if (lambdas_seen_.insert(&lambda).second) add_tree(&lambda.body, &lambda.captured, evaluator_.sheet);
  }

  void visit(const Expr& e, const Pending& at) {
    if (!pure_) return;
    if (const auto* call = e.get_if<formula::FunctionNode>()) {
      if (names_volatile_function(call->name)) {
        pure_ = false;
        return;
      }
      // A call of no function of the catalog and of no lambda or name the
      // walk can follow (a macro's function, a lambda passed in) may give
      // a new answer each time.
      if (!follow_name(call->name, at) && !is_catalog_function(call->name)) pure_ = false;
    } else if (const auto* name = e.get_if<formula::NameNode>()) {
      // A bare function name is a function argument of a builder.
      if (names_volatile_function(name->name)) {
        pure_ = false;
        return;
      }
      follow_name(name->name, at);
    }
  }

  // The lambdas and the defined name a name may stand for. Names bound
  // inside the tree shadow them at run time; following them anyway only
  // makes the answer more cautious.
  // Whether the name stands for a captured lambda or a defined name.
  bool follow_name(const std::string& name, const Pending& at) {
    if (name.find('!') != std::string::npos || name.find('[') != std::string::npos) {
      pure_ = false;  // another sheet's or workbook's name: not followed
      return false;
    }
    bool found = false;
    for (const Binding& b : *at.captured) {
      if (b.value.is_lambda() && formula::names_equal_ignore_case(b.name, name)) {
        add_lambda(*b.value.lambda());
        found = true;
      }
    }
    const model::DefinedName* defined = workbook_.defined_name(name, at.sheet);
    if (defined == nullptr) return found;
    const std::string key = std::to_string(at.sheet) + ":" + core::to_lower_full(name);
    if (!names_seen_.insert(key).second) return true;
    formula::ParseResult<Expr> parsed = formula::parse_formula(defined->formula);
    if (!parsed.ok()) return true;  // evaluates to #NAME? every time
    trees_held_.push_back(std::make_unique<Expr>(std::move(parsed).value()));
    add_tree(trees_held_.back().get(), &kNoBindings, defined->scope ? *defined->scope : at.sheet);
    return true;
  }

  static const std::vector<Binding> kNoBindings;

  const Evaluator& evaluator_;
  const model::Workbook& workbook_;
  std::vector<Pending> todo_;
  std::unordered_set<const Lambda*> lambdas_seen_;
  std::unordered_set<std::string> names_seen_;
  std::deque<std::unique_ptr<Expr>> trees_held_;
  std::size_t trees_ = 0;
  bool pure_ = true;
};

const std::vector<Binding> PurityWalk::kNoBindings;

}  // namespace

bool calls_repeat_alike(const Evaluator& evaluator, const Lambda& lambda) { return PurityWalk(evaluator).run(lambda); }

}  // namespace tabloom::calc
