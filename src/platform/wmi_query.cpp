// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmi_query.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/general_number.h"

namespace zv {
namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127, which are negative in
// a signed char.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// When one string is a prefix of the other, the shorter sorts first, so "disk" < "DISK0", while
// "ab" and "AB" compare equal.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::optional<long double> ParseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  // Integers are read exactly so 64-bit sizes compare without rounding.
  int64_t whole = 0;
  auto [p, ec] = std::from_chars(text.data(), end, whole);
  if (ec == std::errc() && p == end) return static_cast<long double>(whole);
  // Text above the int64 range, such as 18446744073709551615, fails the first reader and is taken
  // as uint64. Only text neither integer reader consumes whole, like "1.5", goes to double. Each
  // reader must consume the whole text, so "12abc" gives nullopt.
  uint64_t uwhole = 0;
  auto [pu, ecu] = std::from_chars(text.data(), end, uwhole);
  if (ecu == std::errc() && pu == end) return static_cast<long double>(uwhole);
  auto [pr, ecr] = std::from_chars(text.data(), end, value);
  if (ecr == std::errc() && pr == end) return value;
  return std::nullopt;
}

// ---- WQL reader ------------------------------------------------------------

class QueryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The End token closes the list so the parser can always peek one token ahead.
struct Token {
  enum class Type { Word, Number, String, Symbol, End } type;
  std::string text;
};

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      tokens.push_back({Token::Type::Word, std::string(s.substr(i, j - i))});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // A minus starts a number only before a digit. Digits and dots are then taken in any order,
      // so "1.2.3" is one token that ParseLiteral later refuses.
      size_t j = i + 1;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      tokens.push_back({Token::Type::Number, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == '"' || c == '\'') {
      std::string text;
      size_t j = i + 1;
      // Only the quote that opened the string closes it, and a backslash takes the next character
      // literally: 'it\'s' reads as it's.
      for (; j < s.size() && s[j] != c; ++j) {
        if (s[j] == '\\' && j + 1 < s.size()) ++j;  // WQL strings escape with a backslash
        text += s[j];
      }
      if (j >= s.size()) throw QueryError("unterminated string");
      tokens.push_back({Token::Type::String, std::move(text)});
      i = j + 1;
    } else {
      static constexpr std::string_view kTwoCharSymbols[] = {"<>", "!=", "<=", ">="};
      // Pairs are tried first so "<=" is not split into "<" and "=". At the last character, substr
      // yields one character, which matches no pair.
      const std::string_view two = s.substr(i, 2);
      if (std::find(std::begin(kTwoCharSymbols), std::end(kTwoCharSymbols), two) != std::end(kTwoCharSymbols)) {
        tokens.push_back({Token::Type::Symbol, std::string(two)});
        i += 2;
      } else if (std::string_view("=<>(),*").find(c) != std::string_view::npos) {
        tokens.push_back({Token::Type::Symbol, std::string(1, c)});
        ++i;
      } else {
        throw QueryError(std::string("unexpected character '") + c + "'");
      }
    }
  }
  tokens.push_back({Token::Type::End, ""});
  return tokens;
}

// `number` holds the value of a Number literal and 1 or 0 for a Boolean one, so TRUE compares
// numerically; `text` keeps the token as written.
struct Literal {
  enum class Type { Null, Number, String, Boolean } type = Type::Null;
  std::string text;
  long double number = 0;
  bool boolean = false;
};

// AND and OR hold all their operands in one node, so a long chain of them
// stays flat; only parentheses and NOT nest, and the reader limits those.
struct Condition {
  // Leaf types use `property`; Compare also uses `op` and `literal`, and Like uses only the
  // literal's text. And, Or and Not use only `operands`, Not with exactly one.
  enum class Type { And, Or, Not, Compare, IsNull, IsNotNull, Like } type;
  std::vector<std::unique_ptr<Condition>> operands;
  std::string property;
  std::string op;
  Literal literal;
};

struct Statement {
  bool all_properties = false;
  std::vector<std::string> properties;
  std::string class_name;
  std::unique_ptr<Condition> where;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : tokens_(Tokenize(text)) {}

  Statement Parse() {
    Statement statement;
    // The grammar is SELECT, then * or a comma-separated list of words, then FROM and a word, then
    // an optional WHERE condition, and nothing after. Keywords match in any case.
    ExpectKeyword("SELECT");
    if (AcceptSymbol("*")) {
      statement.all_properties = true;
    } else {
      do statement.properties.push_back(ExpectWord("a property name"));
      while (AcceptSymbol(","));
    }
    ExpectKeyword("FROM");
    statement.class_name = ExpectWord("a class name");
    if (AcceptKeyword("WHERE")) statement.where = ParseOr();
    if (Peek().type != Token::Type::End) throw QueryError("unexpected \"" + Peek().text + "\"");
    return statement;
  }

 private:
  std::unique_ptr<Condition> ParseOr() {
    std::vector<std::unique_ptr<Condition>> operands;
    // AND binds tighter than OR: "A=1 OR B=2 AND C=3" becomes Or(A=1, And(B=2, C=3)).
    do operands.push_back(ParseAnd());
    while (AcceptKeyword("OR"));
    return Join(Condition::Type::Or, std::move(operands));
  }
  std::unique_ptr<Condition> ParseAnd() {
    std::vector<std::unique_ptr<Condition>> operands;
    do operands.push_back(ParseUnary());
    while (AcceptKeyword("AND"));
    return Join(Condition::Type::And, std::move(operands));
  }
  std::unique_ptr<Condition> ParseUnary() {
    if (AcceptKeyword("NOT")) {
      // Only NOT and parentheses count toward the depth, since AND and OR chains grow flat lists
      // through the loops above.
      const NestingLevel level(nesting_);
      return Negate(ParseUnary());
    }
    if (AcceptSymbol("(")) {
      const NestingLevel level(nesting_);
      auto inner = ParseOr();
      if (!AcceptSymbol(")")) throw QueryError("missing \")\"");
      return inner;
    }
    auto condition = std::make_unique<Condition>();
    condition->property = ExpectWord("a property name");
    if (AcceptKeyword("IS")) {
      const bool negated = AcceptKeyword("NOT");
      ExpectKeyword("NULL");
      condition->type = negated ? Condition::Type::IsNotNull : Condition::Type::IsNull;
      return condition;
    }
    // A NOT after the property must be followed by LIKE: Name NOT LIKE 'x%' becomes Not(Like),
    // while Name NOT = 1 fails at ExpectKeyword.
    const bool negated_like = AcceptKeyword("NOT");
    if (negated_like || AcceptKeyword("LIKE")) {
      if (negated_like) ExpectKeyword("LIKE");
      if (Peek().type != Token::Type::String) throw QueryError("LIKE needs a quoted pattern");
      condition->type = Condition::Type::Like;
      condition->literal = {Literal::Type::String, Next().text};
      return negated_like ? Negate(std::move(condition)) : std::move(condition);
    }
    const Token& op = Next();
    static constexpr std::string_view kOperators[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
    if (op.type != Token::Type::Symbol || std::find(std::begin(kOperators), std::end(kOperators), op.text) == std::end(kOperators))
      throw QueryError("expected an operator after " + condition->property);
    condition->type = Condition::Type::Compare;
    // "!=" is stored as "<>" so Matches tests only one spelling.
    condition->op = op.text == "!=" ? "<>" : op.text;
    condition->literal = ParseLiteral();
    if (condition->literal.type == Literal::Type::Null) {
      if (condition->op != "=" && condition->op != "<>") throw QueryError("NULL compares only with = or <>");
      // X = NULL becomes IsNull and X <> NULL becomes IsNotNull, the same as IS NULL and IS NOT
      // NULL.
      condition->type = condition->op == "=" ? Condition::Type::IsNull : Condition::Type::IsNotNull;
    }
    return condition;
  }

  Literal ParseLiteral() {
    // NULL, TRUE and FALSE are recognised in any case. Any other word, a symbol or End is not a
    // value.
    const Token& token = Next();
    switch (token.type) {
      case Token::Type::String: return {Literal::Type::String, token.text};
      case Token::Type::Number: {
        const auto number = ParseNumber(token.text);
        if (!number) throw QueryError("bad number " + token.text);
        return {Literal::Type::Number, token.text, *number};
      }
      case Token::Type::Word:
        if (EqualsNoCase(token.text, "NULL")) return {};
        if (EqualsNoCase(token.text, "TRUE")) return {Literal::Type::Boolean, token.text, 1, true};
        if (EqualsNoCase(token.text, "FALSE")) return {Literal::Type::Boolean, token.text, 0, false};
        break;
      default: break;
    }
    throw QueryError("expected a value, found \"" + token.text + "\"");
  }

  // One operand needs no node of its own.
  static std::unique_ptr<Condition> Join(Condition::Type type, std::vector<std::unique_ptr<Condition>> operands) {
    if (operands.size() == 1) return std::move(operands.front());
    auto joined = std::make_unique<Condition>();
    joined->type = type;
    joined->operands = std::move(operands);
    return joined;
  }
  static std::unique_ptr<Condition> Negate(std::unique_ptr<Condition> operand) {
    auto negated = std::make_unique<Condition>();
    negated->type = Condition::Type::Not;
    negated->operands.push_back(std::move(operand));
    return negated;
  }

  // Parentheses and NOT are read, evaluated and freed by recursion: a
  // statement nested deeper than any real query is refused before the stack
  // runs out.
  class NestingLevel {
   public:
    // The depth rises on entry and throws once it passes kMaxWqlNesting. The destructor lowers it
    // when the level's scope ends, also while a QueryError unwinds from deeper parsing.
    explicit NestingLevel(int& depth) : depth_(depth) {
      if (++depth_ > kMaxWqlNesting) throw QueryError("conditions nested deeper than " + std::to_string(kMaxWqlNesting) + " levels");
    }
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

   private:
    int& depth_;
  };

  const Token& Peek() const { return tokens_[position_]; }
  const Token& Next() {
    const Token& token = tokens_[position_];
    // Next never moves past End, so reading on at the close of input keeps returning End.
    if (token.type != Token::Type::End) ++position_;
    return token;
  }
  bool AcceptKeyword(std::string_view keyword) {
    if (Peek().type != Token::Type::Word || !EqualsNoCase(Peek().text, keyword)) return false;
    ++position_;
    return true;
  }
  void ExpectKeyword(std::string_view keyword) {
    if (!AcceptKeyword(keyword)) throw QueryError("expected " + std::string(keyword));
  }
  bool AcceptSymbol(std::string_view symbol) {
    if (Peek().type != Token::Type::Symbol || Peek().text != symbol) return false;
    ++position_;
    return true;
  }
  std::string ExpectWord(const char* what) {
    if (Peek().type != Token::Type::Word) throw QueryError(std::string("expected ") + what);
    return Next().text;
  }

  std::vector<Token> tokens_;
  size_t position_ = 0;
  int nesting_ = 0;
};

// ---- evaluation --------------------------------------------------------------

// Case-insensitive LIKE with '%' (any run) and '_' (one character).
bool Like(std::string_view text, std::string_view pattern) {
  // star_p and star_t remember the last '%' and where its match began; on a mismatch the '%'
  // absorbs one more character. For "sda1" against "s%1": 's' matches, '%' is recorded, '1' fails
  // on 'd' and on 'a', then matches '1', and the result is true.
  size_t t = 0, p = 0, star_p = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '_' || Lower(pattern[p]) == Lower(text[t]))) {
      ++t, ++p;
    } else if (p < pattern.size() && pattern[p] == '%') {
      star_p = p++, star_t = t;
    } else if (star_p != std::string_view::npos) {
      p = star_p + 1, t = ++star_t;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  // "sd" against "sd%" succeeds because the trailing '%' is skipped; "sd" against "sd_" fails.
  return p == pattern.size();
}

std::optional<int> CompareValue(const WmiVariant& value, const Literal& literal) {
  // Null, array and object values have no order, so every comparison on them, <> included, is
  // false.
  if (value.IsNull() || value.kind() == WmiVariant::Kind::Array || value.kind() == WmiVariant::Kind::Object) return std::nullopt;
  const bool numeric_value = value.IsNumber() || value.kind() == WmiVariant::Kind::Boolean;
  std::optional<long double> left, right;
  // A numeric literal against a string value parses the string: Name = 5 fails for "disk" but
  // holds for "5". Booleans count as 1 and 0, so a True value equals TRUE but never 'True', which
  // does not parse as a number.
  if (literal.type == Literal::Type::Number || literal.type == Literal::Type::Boolean) {
    right = literal.number;
    left = numeric_value ? std::optional<long double>(value.AsNumber()) : ParseNumber(value.AsString());
  } else if (numeric_value) {
    left = value.AsNumber();
    // A string literal against a numeric value is parsed instead, so Size > '100' compares as
    // numbers.
    right = ParseNumber(literal.text);
  } else {
    // Two strings compare case-insensitively, so DeviceID = '/DEV/SDA' matches "/dev/sda".
    return CompareNoCase(value.AsString(), literal.text);
  }
  if (!left || !right) return std::nullopt;
  return *left < *right ? -1 : (*left > *right ? 1 : 0);
}

bool Matches(const Condition& c, const WmiInstance& instance) {
  // A property the instance lacks reads as a shared static null.
  const auto value_of = [&instance](const std::string& name) -> const WmiVariant& {
    static const WmiVariant kNull;
    const auto found = instance.find(name);
    return found == instance.end() ? kNull : found->second;
  };
  switch (c.type) {
    case Condition::Type::And:
      return std::all_of(c.operands.begin(), c.operands.end(), [&instance](const auto& o) { return Matches(*o, instance); });
    case Condition::Type::Or:
      return std::any_of(c.operands.begin(), c.operands.end(), [&instance](const auto& o) { return Matches(*o, instance); });
    case Condition::Type::Not: return !Matches(*c.operands.front(), instance);
    case Condition::Type::IsNull: return value_of(c.property).IsNull();
    case Condition::Type::IsNotNull: return !value_of(c.property).IsNull();
    case Condition::Type::Like: {
      const WmiVariant& v = value_of(c.property);
      // LIKE tests the value's text, so numbers match by their digits (Size LIKE '5%') and
      // booleans by "True" or "False".
      return !v.IsNull() && Like(v.Text(), c.literal.text);
    }
    case Condition::Type::Compare: {
      const auto order = CompareValue(value_of(c.property), c.literal);
      if (!order) return false;
      if (c.op == "=") return *order == 0;
      if (c.op == "<>") return *order != 0;
      if (c.op == "<") return *order < 0;
      if (c.op == ">") return *order > 0;
      if (c.op == "<=") return *order <= 0;
      return *order >= 0;
    }
  }
  return false;
}

// Every property the condition names, to reject names the class lacks.
void CollectProperties(const Condition& c, std::vector<std::string>& names) {
  // Only leaf conditions carry a property; And, Or and Not leave it empty.
  if (!c.property.empty()) names.push_back(c.property);
  for (const auto& operand : c.operands) CollectProperties(*operand, names);
}

WmiAnswer Failure(std::string error) {
  WmiAnswer answer;
  // A property_count of -1 marks failure; a successful answer has 0 or more.
  answer.property_count = -1;
  answer.error = std::move(error);
  return answer;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }

WmiVariant WmiVariant::Boolean(bool value) {
  WmiVariant v;
  v.kind_ = Kind::Boolean;
  // Booleans share integer_ with Integer, which is how AsNumber treats them as 1 or 0.
  v.integer_ = value ? 1 : 0;
  return v;
}
WmiVariant WmiVariant::Integer(int64_t value) {
  WmiVariant v;
  v.kind_ = Kind::Integer;
  v.integer_ = value;
  return v;
}
WmiVariant WmiVariant::Unsigned(uint64_t value) {
  WmiVariant v;
  v.kind_ = Kind::Unsigned;
  v.unsigned_ = value;
  return v;
}
WmiVariant WmiVariant::Real(double value) {
  WmiVariant v;
  v.kind_ = Kind::Real;
  v.real_ = value;
  return v;
}
WmiVariant WmiVariant::String(std::string value) {
  WmiVariant v;
  v.kind_ = Kind::String;
  v.string_ = std::move(value);
  return v;
}
WmiVariant WmiVariant::Object() {
  WmiVariant v;
  // Object and Char16 carry no value: Text prints a placeholder for them and AsNumber gives 0.
  v.kind_ = Kind::Object;
  return v;
}
WmiVariant WmiVariant::Char16() {
  WmiVariant v;
  v.kind_ = Kind::Char16;
  return v;
}
WmiVariant WmiVariant::Array(std::vector<WmiVariant> elements) {
  WmiVariant v;
  v.kind_ = Kind::Array;
  v.elements_ = std::move(elements);
  return v;
}

long double WmiVariant::AsNumber() const {
  switch (kind_) {
    case Kind::Integer:
    case Kind::Boolean: return static_cast<long double>(integer_);
    case Kind::Unsigned: return static_cast<long double>(unsigned_);
    case Kind::Real: return real_;
    // CompareValue asks for a number only from numeric or boolean values, so the 0 here is not
    // used in comparisons.
    default: return 0;
  }
}

std::string WmiVariant::Text() const {
  switch (kind_) {
    case Kind::Null: return "NULL";
    case Kind::Boolean: return integer_ ? "True" : "False";
    case Kind::Integer: return std::to_string(integer_);
    case Kind::Unsigned: return std::to_string(unsigned_);
    case Kind::Real: return GeneralNumberText(real_);
    case Kind::String: return string_;
    case Kind::Object: return "<CIM Object>";
    case Kind::Char16: return "<16-bit character>";
    case Kind::Array: {
      std::string joined;
      // Each element is rendered by Text and joined with "|", so [1, "a", null] gives "1|a|NULL"
      // and an empty array gives "".
      for (size_t i = 0; i < elements_.size(); ++i) joined += (i ? "|" : "") + elements_[i].Text();
      return joined;
    }
  }
  return {};
}

// operator[] creates an empty class map for a new namespace and leaves an existing one untouched.
void WmiProviders::AddNamespace(std::string_view name_space) { namespaces_[std::string(name_space)]; }

void WmiProviders::Register(std::string_view name_space, std::string class_name, WmiClass provided) {
  // This sort fixes the column order of every answer. Registering a class name again replaces the
  // earlier class.
  std::sort(provided.properties.begin(), provided.properties.end(), CaseInsensitiveLess());
  namespaces_[std::string(name_space)][std::move(class_name)] = std::move(provided);
}

const WmiClass* WmiProviders::Find(std::string_view name_space, std::string_view class_name, bool& namespace_known) const {
  // namespace_known lets WmiQuery report an unknown namespace apart from an unknown class.
  const auto ns = namespaces_.find(name_space.empty() ? kDefaultNamespace : name_space);
  namespace_known = ns != namespaces_.end();
  if (!namespace_known) return nullptr;
  const auto found = ns->second.find(class_name);
  return found == ns->second.end() ? nullptr : &found->second;
}

WmiAnswer WmiQuery(const WmiProviders& providers, std::string_view name_space, std::string_view statement_text) {
  Statement statement;
  try {
    // A malformed statement is reported before the namespace or class is looked up.
    statement = Parser(statement_text).Parse();
  } catch (const QueryError& e) {
    return Failure(std::string("Invalid query: ") + e.what());
  }
  bool namespace_known = false;
  const WmiClass* provided = providers.Find(name_space, statement.class_name, namespace_known);
  if (!namespace_known) return Failure("Invalid namespace \"" + std::string(name_space) + "\"");
  if (!provided) return Failure("Invalid class \"" + statement.class_name + "\"");

  const auto has_property = [provided](const std::string& name) {
    return std::any_of(provided->properties.begin(), provided->properties.end(), [&name](const std::string& p) { return EqualsNoCase(p, name); });
  };
  std::vector<std::string> named = statement.properties;
  if (statement.where) CollectProperties(*statement.where, named);
  // Every name in the select list or in WHERE must exist in the class, compared without case. The
  // first unknown one fails the query before the provider runs.
  for (const std::string& name : named)
    if (!has_property(name)) return Failure("Invalid query: " + statement.class_name + " has no property " + name);

  std::vector<std::string> columns;
  // Columns use the provider's sorted order and spelling and always include the keys: SELECT size
  // FROM Win32_LogicalDisk yields DeviceID and Size.
  for (const std::string& property : provided->properties) {
    const auto listed = [&property](const std::string& name) { return EqualsNoCase(name, property); };
    if (statement.all_properties || std::any_of(statement.properties.begin(), statement.properties.end(), listed) ||
        std::any_of(provided->keys.begin(), provided->keys.end(), listed))
      columns.push_back(property);
  }

  WmiAnswer answer;
  std::vector<std::string> header{"Instance"};
  header.insert(header.end(), columns.begin(), columns.end());
  // The provider enumerates afresh at each query. Only matching instances are numbered, from 1, in
  // the provider's order.
  for (const WmiInstance& instance : provided->enumerate()) {
    if (statement.where && !Matches(*statement.where, instance)) continue;
    std::vector<std::string> row{std::to_string(++answer.instance_count)};
    for (const std::string& column : columns) {
      const auto found = instance.find(column);
      row.push_back(found == instance.end() ? "NULL" : found->second.Text());
    }
    // The header arrives with the first matching row, so a query matching nothing leaves the table
    // empty and property_count at 0.
    if (answer.table.cells.empty()) answer.table.cells.push_back(header);
    answer.table.cells.push_back(std::move(row));
  }
  answer.property_count = answer.instance_count > 0 ? static_cast<int>(columns.size()) : 0;
  return answer;
}

// Matching is exact and case-sensitive. 0 means not found, since column 0 holds the Instance
// counter and is never searched.
int WmiColumn(const WmiResultTable& table, std::string_view name) {
  if (table.cells.empty()) return 0;
  const std::vector<std::string>& header = table.cells.front();
  for (size_t i = 1; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return 0;
}

std::string WmiValue(const WmiResultTable& table, std::string_view name, int row) {
  const int column = WmiColumn(table, name);
  // `row` indexes table.cells directly, where index 0 holds the header. A missing column, an
  // out-of-range row or a short row gives an empty string.
  if (column == 0 || row < 0 || row >= table.RowCount()) return {};
  const std::vector<std::string>& cells = table.cells[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : std::string();
}

}  // namespace zv
