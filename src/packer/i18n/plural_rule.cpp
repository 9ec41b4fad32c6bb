/*
 * Reads the plural rule out of a catalogue header and works out which form a count takes.
 * FromHeader cuts out the number of forms and the expression and hands them to Parse, which has
 * Parser build a tree of Nodes; FormFor then runs Evaluate over that tree. A null NodePtr means
 * failure throughout the parser and is passed up, so a syntax error or an exceeded limit ends as
 * nullopt from Parse. The finished tree is const, which lets copies of a PluralRule share it.
 */
#include "packer/i18n/plural_rule.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>

namespace quillspan::packer {

// One operation of the expression: a number, n, or an operator over its operands.
struct PluralRule::Node {
  enum class Op {
    Number,
    N,
    Not,
    Choice,
    Or,
    And,
    Equal,
    NotEqual,
    LessEqual,
    GreaterEqual,
    Less,
    Greater,
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
  };
  Op op = Op::Number;
  std::uint64_t value = 0;  // of a Number
  unsigned height = 1;      // of the tree below and with it: how deep Evaluate recurses
  // Number and N have no operands, Not has a, binary operators have a and b. Choice has all three:
  // the test, the value if it is nonzero, the value if it is 0.
  std::shared_ptr<const Node> a, b, c;
};

namespace {

using Node = PluralRule::Node;
using NodePtr = std::shared_ptr<const Node>;
using Op = Node::Op;

// A catalogue is data from outside: these bound the parser's and the evaluator's recursion
// (and the freeing of the tree's nodes), far above the rules of real languages, which are
// a few dozen characters and nest four or five levels.
constexpr std::size_t kMaxExpressionLength = 1024;
constexpr unsigned kMaxNesting = 32;
// Needed beside kMaxNesting: a chain such as n+n+n is parsed in a loop, without nesting, yet each
// operator makes the tree one level taller.
constexpr unsigned kMaxHeight = 64;
constexpr unsigned kMaxForms = 100;

struct BinaryOperator {
  std::string_view token;
  Op op;
};

// Recursive descent over the grammar of gettext's plural-exp.y, loosest binding first:
// ?:, ||, &&, == !=, < > <= >=, + -, * / %, unary !, then n, numbers and parentheses.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  NodePtr Whole() {
    if (text_.size() > kMaxExpressionLength) return nullptr;
    NodePtr root = Conditional();
    Skip();
    // The text must be used up: "n != 1 n" gives a root, but at_ stops before the last n and the
    // rule is refused.
    return root && at_ == text_.size() ? root : nullptr;
  }

 private:
  // Nothing when the tree would grow too tall.
  static NodePtr Make(Op op, NodePtr a = {}, NodePtr b = {}, NodePtr c = {}) {
    unsigned below = 0;
    for (const NodePtr& child : {a, b, c}) {
      if (child) below = std::max(below, child->height);
    }
    // A leaf has height 1, so a chain of 63 additions reaches 64 and passes; one more is refused.
    if (below >= kMaxHeight) return nullptr;
    auto node = std::make_shared<Node>();
    node->height = below + 1;
    node->op = op;
    node->a = std::move(a);
    node->b = std::move(b);
    node->c = std::move(c);
    return node;
  }

  void Skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Takes the token if it comes next after any blanks. On a mismatch only blanks have been passed,
  // so a caller can try one token after another.
  bool Take(std::string_view token) {
    Skip();
    if (text_.substr(at_, token.size()) != token) return false;
    // "<" must not take the first half of "<=", nor "!" of "!=".
    if (token.size() == 1 && (token == "<" || token == ">" || token == "!") &&
        at_ + 1 < text_.size() && text_[at_ + 1] == '=')
      return false;
    at_ += token.size();
    return true;
  }

  // Counts one level of the parser's recursion while it lives.
  class Nesting {
   public:
    explicit Nesting(unsigned& depth) : depth_(depth) { ++depth_; }
    // Runs on every way out of the function, the early returns of nullptr included.
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    unsigned& depth_;
  };

  NodePtr Conditional() {
    const Nesting nesting(depth_);
    // The outermost call is level 1, so 31 parentheses inside one another parse and a 32nd is
    // refused.
    if (depth_ > kMaxNesting) return nullptr;
    NodePtr test = Binary(0);
    if (!test || !Take("?")) return test;
    NodePtr yes = Conditional();
    if (!yes || !Take(":")) return nullptr;
    // Recursing here groups to the right, as in C: "n==1 ? 0 : n==2 ? 1 : 2" has the second choice
    // as its last operand. Each further choice costs one level of nesting.
    NodePtr no = Conditional();
    return no ? Make(Op::Choice, test, yes, no) : nullptr;
  }

  // Levels of binary operators, loosest first; at each, a longer token before its prefix.
  NodePtr Binary(std::size_t level) {
    static const std::initializer_list<BinaryOperator> kLevels[] = {
        {{"||", Op::Or}},
        {{"&&", Op::And}},
        {{"==", Op::Equal}, {"!=", Op::NotEqual}},
        {{"<=", Op::LessEqual}, {">=", Op::GreaterEqual}, {"<", Op::Less}, {">", Op::Greater}},
        {{"+", Op::Add}, {"-", Op::Subtract}},
        {{"*", Op::Multiply}, {"/", Op::Divide}, {"%", Op::Remainder}},
    };
    if (level == std::size(kLevels)) return Unary();
    NodePtr left = Binary(level + 1);
    // The loop groups operators of one level to the left: n - 2 - 1 is (n - 2) - 1, which is 2 for
    // n = 5. A missing right operand or a tree grown too tall makes left null and ends it.
    while (left) {
      const BinaryOperator* found = nullptr;
      for (const BinaryOperator& candidate : kLevels[level]) {
        if (Take(candidate.token)) {
          found = &candidate;
          break;
        }
      }
      if (!found) break;
      NodePtr right = Binary(level + 1);
      left = right ? Make(found->op, left, right) : nullptr;
    }
    return left;
  }

  NodePtr Unary() {
    if (Take("!")) {
      // Each ! recurses without passing through Conditional, so it has to count its own level.
      const Nesting nesting(depth_);
      if (depth_ > kMaxNesting) return nullptr;
      NodePtr operand = Unary();
      return operand ? Make(Op::Not, operand) : nullptr;
    }
    return Primary();
  }

  NodePtr Primary() {
    Skip();
    if (Take("(")) {
      NodePtr inner = Conditional();
      return inner && Take(")") ? inner : nullptr;
    }
    if (Take("n")) return Make(Op::N);
    if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      auto node = std::make_shared<Node>();
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
        node->value = node->value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
      }
      return node;
    }
    return nullptr;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  unsigned depth_ = 0;
};

// Computes in unsigned 64-bit numbers; comparisons and logical operators give 0 or 1. The first
// switch handles the leaves, Not and the operators that may skip an operand. What gets past it
// must have both a and b, as both are dereferenced.
std::uint64_t Evaluate(const Node& node, std::uint64_t n) {
  switch (node.op) {
    case Op::Number:
      return node.value;
    case Op::N:
      return n;
    case Op::Not:
      return Evaluate(*node.a, n) == 0;
    case Op::Choice:
      return Evaluate(*node.a, n) ? Evaluate(*node.b, n) : Evaluate(*node.c, n);
    case Op::Or:
      return Evaluate(*node.a, n) || Evaluate(*node.b, n);
    case Op::And:
      return Evaluate(*node.a, n) && Evaluate(*node.b, n);
    default:
      break;
  }
  const std::uint64_t a = Evaluate(*node.a, n), b = Evaluate(*node.b, n);
  switch (node.op) {
    case Op::Equal:
      return a == b;
    case Op::NotEqual:
      return a != b;
    case Op::LessEqual:
      return a <= b;
    case Op::GreaterEqual:
      return a >= b;
    case Op::Less:
      return a < b;
    case Op::Greater:
      return a > b;
    case Op::Add:
      return a + b;
    case Op::Subtract:
      // Wraps below zero: n - 1 for n = 0 is the largest 64-bit number, which FormFor would turn
      // into form 0.
      return a - b;
    case Op::Multiply:
      return a * b;
    case Op::Divide:
      return b ? a / b : 0;  // a broken rule must not stop the program
    // Remainder; a binary operator added to Op without a case of its own would land here too.
    default:
      return b ? a % b : 0;
  }
}

}  // namespace

std::optional<PluralRule> PluralRule::Parse(std::string_view expression, unsigned forms) {
  // At least one form has to exist, because FormFor falls back on form 0.
  if (forms == 0 || forms > kMaxForms) return std::nullopt;
  NodePtr root = Parser(expression).Whole();
  if (!root) return std::nullopt;
  return PluralRule(std::move(root), forms);
}

std::optional<PluralRule> PluralRule::FromHeader(std::string_view header) {
  const auto line = header.find("Plural-Forms:");
  if (line == std::string_view::npos) return std::nullopt;
  std::string_view rest = header.substr(line);
  // Keeps the searches below within this header field's own line.
  rest = rest.substr(0, rest.find('\n'));
  const auto nplurals = rest.find("nplurals=");
  // In "nplurals=2; plural=(n > 1);" the search starts at the 2, just behind the 9 characters of
  // "nplurals=". forms then becomes 2 and the expression, cut at the semicolon, "(n > 1)".
  const auto plural = rest.find("plural=", nplurals == std::string_view::npos ? 0 : nplurals + 9);
  if (nplurals == std::string_view::npos || plural == std::string_view::npos) return std::nullopt;
  // Stays 0 when no digit follows, which Parse refuses.
  unsigned forms = 0;
  for (std::size_t i = nplurals + 9;
       i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i) {
    // Past this check forms is at most 100, so the next digit makes it at most 1009 and it cannot
    // overflow.
    if (forms > kMaxForms) return std::nullopt;
    forms = forms * 10 + static_cast<unsigned>(rest[i] - '0');
  }
  std::string_view expression = rest.substr(plural + 7);
  expression = expression.substr(0, expression.find(';'));
  return Parse(expression, forms);
}

// Lets MoCatalogue::FromBytes tell a header without a rule, which it accepts, from one whose rule
// was refused, which makes it give up the catalogue.
bool PluralRule::HeaderHasRule(std::string_view header) {
  return header.find("Plural-Forms:") != std::string_view::npos;
}

unsigned PluralRule::FormFor(std::uint64_t n) const {
  const std::uint64_t form = Evaluate(*root_, n);
  // With two forms and the expression "n", a count of 1 gives form 1, while 5 is out of range and
  // gives form 0.
  return form < forms_ ? static_cast<unsigned>(form) : 0;
}

}  // namespace quillspan::packer
