// The formula syntax tree: walk and rewrite orders, deep copies that share
// text literals, structural equality, the reference helpers, and traversals
// of chains far deeper than any stack would allow a recursion to go.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula/parser.h"
#include "formula/printer.h"

namespace tabloom::formula {
namespace ast_test {
namespace {

Expr parse(std::string_view text) {
  auto r = parse_formula(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r ? "" : r.error().message);
  return r ? std::move(r).value() : Expr();
}

// A short label per node: numbers by value, references and functions by
// their text, operators by their text.
std::string label(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Number:
    case Expr::Kind::Ref: return print_formula(e);
    case Expr::Kind::Function: return e.get_if<FunctionNode>()->name;
    case Expr::Kind::Binary: return std::string(binary_op_text(e.get_if<BinaryNode>()->op));
    case Expr::Kind::Invoke: return "invoke";
    case Expr::Kind::Name: return e.get_if<NameNode>()->name;
    default: return "?";
  }
}

std::string walk_labels(const Expr& tree) {
  std::string out;
  tree.walk([&out](const Expr& e) { out += (out.empty() ? "" : " ") + label(e); });
  return out;
}

TEST(FormulaAst, WalkIsPreOrderWithArgumentsLastFirst) {
  EXPECT_EQ(walk_labels(parse("=SUM(A1,B1)+C1")), "+ SUM B1 A1 C1");
  EXPECT_EQ(walk_labels(parse("=1+2+3")), "+ + 1 2 3");
  EXPECT_EQ(walk_labels(parse("=F(1,2,3)")), "F 3 2 1");
  EXPECT_EQ(walk_labels(parse("=LAMBDA(x,x+1)(5)")), "invoke LAMBDA + x 1 x 5");
  Expr tree = parse("=SUM(A1,B1)+C1");
  std::vector<std::string> refs;
  for (const RefExpr* ref : tree.collect_refs()) refs.push_back(core::RangeRef(ref->to_range()).to_a1());
  EXPECT_EQ(refs, (std::vector<std::string>{"B1", "A1", "C1"}));
  Expr calls = parse("=IF(SUM(1),SUM(2),MAX(3))");
  EXPECT_EQ(calls.function_names(), (std::vector<std::string_view>{"IF", "MAX", "SUM", "SUM"}));
}

TEST(FormulaAst, RewriteIsPostOrderAndRebuildsAroundAnswers) {
  Expr tree = parse("=1+2*3+F(4,5)");
  std::string order;
  Expr same = Expr::rewrite(tree.clone_tree(), [&order](Expr e) {
    order += (order.empty() ? "" : " ") + label(e);
    return e;
  });
  EXPECT_EQ(order, "1 2 3 * + 4 5 F +");
  EXPECT_TRUE(same == tree);

  Expr broken = Expr::rewrite(parse("=A1+B1*C1"), [](Expr e) {
    return e.is(Expr::Kind::Ref) ? Expr::error(core::CellError::Ref) : std::move(e);
  });
  EXPECT_EQ(print_formula(broken), "#REF!+#REF!*#REF!");
}

TEST(FormulaAst, WalkMutCanChangeNodesInPlace) {
  Expr tree = parse("=1+F(2,{3,4})");
  tree.walk_mut([](Expr& e) {
    if (auto* n = e.get_if<NumberNode>()) n->value *= 10;
  });
  EXPECT_EQ(print_formula(tree), "10+F(20,{30,40})");
}

TEST(FormulaAst, CopiesAreDeepAndShareText) {
  Expr source = parse("=\"abc\"&A1");
  Expr copy = source;
  EXPECT_TRUE(copy == source);
  const auto& source_text = source.get_if<BinaryNode>()->left->get_if<TextNode>()->text;
  const auto& copy_text = copy.get_if<BinaryNode>()->left->get_if<TextNode>()->text;
  EXPECT_EQ(source_text.text_identity(), copy_text.text_identity());

  Expr changed = Expr::rewrite(std::move(copy), [](Expr e) {
    return e.is(Expr::Kind::Ref) ? Expr::name("x") : std::move(e);
  });
  EXPECT_EQ(print_formula(changed), "\"abc\"&x");
  EXPECT_EQ(print_formula(source), "\"abc\"&A1");
}

TEST(FormulaAst, MoveAssignFromOwnChild) {
  Expr tree = parse("=-(A1+1)");
  Expr& operand = *tree.get_if<UnaryNode>()->operand;
  tree = std::move(operand);
  EXPECT_EQ(print_formula(tree), "(A1+1)");
}

TEST(FormulaAst, EqualitySeesTheWrittenForm) {
  const std::pair<const char*, const char*> different[] = {
      {"=Total", "=TOTAL"},      {"=F(1)", "=G(1)"},          {"=(A1)", "=A1"},
      {"=A1:B2", "=B2:A1"},      {"=$A1", "=A1"},             {"=A1", "=Sheet1!A1"},
      {"=Sheet1!A1", "=sheet1!A1"}, {"=1:3", "=A:C"},         {"=A1.:B2", "=A1:.B2"},
      {"=F(1,)", "=F(1)"},       {"={1,2}", "={1;2}"},        {"=T[a]", "=T[[#Data],[a]]"},
      {"=-1", "=+1"},            {"=\"a\"", "=\"A\""},        {"=1+2", "=1-2"},
  };
  for (const auto& [a, b] : different) EXPECT_FALSE(parse(a) == parse(b)) << a << " vs " << b;
  EXPECT_TRUE(Expr::number(0.0) == Expr::number(-0.0));
  EXPECT_TRUE(Expr::differs(Expr::number(std::nan("")), Expr::number(std::nan(""))));
  EXPECT_TRUE(parse("=SUM(A1:B2, 1)") == parse("=SUM(A1:B2,1)"));
}

TEST(FormulaAst, ReferenceHelpers) {
  auto range_of = [](const char* text) { return parse(text).get_if<RefExpr>()->to_range().to_a1(); };
  EXPECT_EQ(range_of("=B5:A1"), "A1:B5");
  EXPECT_EQ(range_of("=7:3"), "3:7");
  EXPECT_EQ(range_of("=D:B"), "B:D");
  EXPECT_EQ(range_of("=$C$3"), "C3");

  EXPECT_TRUE(RefSheet::span("Jan", "[Book]Mar").is_external());
  EXPECT_TRUE(RefSheet::single("[Book]Mar").is_external());
  EXPECT_FALSE(RefSheet::single("Mar").is_external());
  EXPECT_FALSE(RefSheet::none().is_external());
  EXPECT_EQ(RefSheet::single("S").single_name(), std::optional<std::string_view>("S"));
  EXPECT_EQ(RefSheet::span("A", "B").single_name(), std::nullopt);
  EXPECT_EQ(RefSheet::none().single_name(), std::nullopt);
}

// ---------------------------------------------------------------------------
// Deep trees. Each is built through the API, far past what the parser allows,
// and every traversal must handle it without recursing per link.

Expr cell(std::uint32_t row, std::uint32_t col) { return Expr::ref(RefExpr{RefSheet::none(), RefCoord{row, col}}); }

// 1+1+...+1, left-nested.
Expr sum_chain(int links) {
  Expr tree = Expr::number(1);
  for (int i = 0; i < links; ++i) tree = Expr::binary(BinaryOp::Add, std::move(tree), Expr::number(1));
  return tree;
}

Expr cell_range(std::uint32_t col) {
  return Expr::ref(RefExpr{RefSheet::none(), RangeTarget{{0, col}, {0, col + 1}}});
}

// A1.:B1.:C1.:D1.:... as the parser shapes it: the first pair is one trimmed
// reference, and each further link a trim over a range of the chain so far
// and the next trimmed pair.
Expr trim_chain(int links) {
  Expr tree = Expr::trim(TrimOp::Leading, cell_range(0));
  for (int i = 0; i < links; ++i) {
    auto col = static_cast<std::uint32_t>(2 * (i % 8000) + 2);
    tree = Expr::trim(TrimOp::Leading,
                      Expr::binary(BinaryOp::Range, std::move(tree), Expr::trim(TrimOp::Leading, cell_range(col))));
  }
  return tree;
}

// -(-(-(...(A1)...))): nested through operands, not a left chain.
Expr negation_chain(int depth) {
  Expr tree = cell(0, 0);
  for (int i = 0; i < depth; ++i) tree = Expr::unary(UnaryOp::Neg, std::move(tree));
  return tree;
}

std::size_t count_nodes(const Expr& tree) {
  std::size_t n = 0;
  tree.walk([&n](const Expr&) { ++n; });
  return n;
}

TEST(FormulaAst, DeepChainsTraverseIteratively) {
  struct Deep {
    const char* what;
    Expr tree;
    std::size_t nodes;
  };
  Deep cases[] = {
      {"sum chain 2000", sum_chain(2000), 4001},
      {"sum chain 8000", sum_chain(8000), 16001},
      {"trim chain 2000", trim_chain(2000), 2 + 4 * 2000},
      {"trim chain 8000", trim_chain(8000), 2 + 4 * 8000},
      {"negation chain 200000", negation_chain(200000), 200001},
  };
  for (Deep& d : cases) {
    SCOPED_TRACE(d.what);
    EXPECT_EQ(count_nodes(d.tree), d.nodes);
    Expr copy = d.tree;
    EXPECT_TRUE(copy == d.tree);
    Expr rebuilt = Expr::rewrite(std::move(copy), [](Expr e) { return e; });
    EXPECT_TRUE(rebuilt == d.tree);
    // A change deep down is seen by equality.
    Expr moved = Expr::rewrite(d.tree.clone_tree(), [](Expr e) {
      if (auto* ref = e.get_if<RefExpr>()) {
        if (auto* c = std::get_if<RefCoord>(&ref->target)) c->row_absolute = true;
        if (auto* r = std::get_if<RangeTarget>(&ref->target)) r->end.col_absolute = true;
      }
      if (auto* n = e.get_if<NumberNode>()) n->value = 2;
      return e;
    });
    EXPECT_FALSE(moved == d.tree);
    std::string text = print_formula(d.tree);
    EXPECT_FALSE(text.empty());
  }
}

TEST(FormulaAst, DeepChainsPrintAsTheParserReadsThem) {
  // 4,000 additions fit the length limit; the parsed tree equals the built one.
  Expr built = sum_chain(4000);
  std::string text = print_formula(built);
  EXPECT_EQ(text.size(), 8001u);
  auto parsed = parse_formula(text);
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(*parsed == built);
  EXPECT_EQ(print_formula(trim_chain(2)), "A1.:B1.:C1.:D1.:E1.:F1");
  // Within the nesting limit the parser builds the same chain.
  std::string trims = print_formula(trim_chain(200));
  auto parsed_trims = parse_formula(trims);
  ASSERT_TRUE(parsed_trims.ok());
  EXPECT_TRUE(*parsed_trims == trim_chain(200));
  EXPECT_EQ(print_formula(*parsed_trims), trims);
  // Beyond it the parser refuses the text the printer writes.
  EXPECT_EQ(parse_formula(print_formula(trim_chain(300))).error().message, "formula is nested too deeply");
  EXPECT_EQ(print_formula(negation_chain(3)), "---A1");
  EXPECT_EQ(print_formula(negation_chain(100000)).size(), 100002u);
}

}  // namespace
}  // namespace ast_test
}  // namespace tabloom::formula
