// The statements of a procedure division, one verb at a time.
#include "engine/model/statement_reader.h"

#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/model/statement_parser.h"

namespace datehunt {

namespace {

using Kind = StatementToken::Kind;
using Role = OperandRole;

// The verbs that begin a statement, and so end the one before.
bool IsVerb(std::string_view w) {
  // Wider than the verbs that Verbs::Read follows: a verb must end the statement before it, even
  // one whose own words are then passed over.
  static const WordSet kVerbs = {
      "ACCEPT",   "ADD",      "ALLOCATE", "ALTER",    "CALL",      "CANCEL",     "CLOSE",
      "COMMIT",   "COMPUTE",  "CONTINUE", "DELETE",   "DISABLE",   "DISPLAY",    "DIVIDE",
      "EJECT",    "ENABLE",   "ENTRY",    "EVALUATE", "EXEC",      "EXECUTE",    "EXIT",
      "FREE",     "GENERATE", "GO",       "GOBACK",   "IF",        "INITIALIZE", "INITIATE",
      "INSPECT",  "INVOKE",   "JSON",     "MERGE",    "MOVE",      "MULTIPLY",   "OPEN",
      "PERFORM",  "PURGE",    "RAISE",    "READ",     "READY",     "RECEIVE",    "RELEASE",
      "RESET",    "RESUME",   "RETURN",   "REWRITE",  "ROLLBACK",  "SEARCH",     "SEND",
      "SERVICE",  "SET",      "SKIP1",    "SKIP2",    "SKIP3",     "SORT",       "START",
      "STOP",     "STRING",   "SUBTRACT", "SUPPRESS", "TERMINATE", "TRANSFORM",  "UNLOCK",
      "UNSTRING", "USE",      "VALIDATE", "WRITE",    "XML",
  };
  return kVerbs.Has(w);
}

bool IsScopeEnd(std::string_view w) {
  // END-EXEC is missing because it does not stand alone: Feed takes it as the last token of its
  // EXEC.
  static const WordSet kEnds = {
      "END-ACCEPT",  "END-ADD",      "END-CALL",     "END-COMPUTE",  "END-DELETE",  "END-DISPLAY",
      "END-DIVIDE",  "END-EVALUATE", "END-IF",       "END-INVOKE",   "END-JSON",    "END-MULTIPLY",
      "END-PERFORM", "END-READ",     "END-RECEIVE",  "END-RETURN",   "END-REWRITE", "END-SEARCH",
      "END-START",   "END-STRING",   "END-SUBTRACT", "END-UNSTRING", "END-WRITE",   "END-XML"};
  return kEnds.Has(w);
}

// The words that may follow what a verb's reader read: the start of a conditional phrase (its
// statements follow it), THEN, NEXT SENTENCE.
bool Trailing(const StatementToken& t) {
  static const WordSet kWords = {"NOT",         "AT",      "END",  "ON",        "SIZE",
                                 "ERROR",       "INVALID", "KEY",  "EXCEPTION", "OVERFLOW",
                                 "END-OF-PAGE", "EOP",     "THEN", "NEXT",      "SENTENCE"};
  return t.kind == Kind::kWord && kWords.Has(t.text);
}

// Text of a statement that was not understood: its first words.
constexpr size_t kNotUnderstoodText = 80;

std::string UnitText(const std::vector<StatementToken>& unit) {
  std::string text;
  for (const StatementToken& t : unit) {
    if (!text.empty()) text += ' ';
    text += t.text;
    if (text.size() >= kNotUnderstoodText) {
      text.resize(kNotUnderstoodText);
      break;
    }
  }
  return text;
}

// The role of the item in the parentheses of OPTION of EXEC CICS COMMAND: given a value by
// INTO, SET, RESP and the like (by every option of ASSIGN, by the outputs of FORMATTIME and
// ABSTIME of ASKTIME), read by FROM and by ABSTIME elsewhere, else passed: LENGTH and RIDFLD
// are read by some commands and written by others.
OperandRole CicsRole(std::string_view command, std::string_view option) {
  static const WordSet kGiven = {"INTO", "SET", "RESP", "RESP2", "NUMITEMS", "ENDCODE"};
  // ABSTIME and FROM are settled before the tests by command, which they override: ABSTIME would
  // otherwise count as an output of FORMATTIME, where it is the input.
  if (option == "ABSTIME") {
    return command == "ASKTIME" ? OperandRole::kTarget : OperandRole::kSource;
  }
  if (option == "FROM") return OperandRole::kSource;
  if (command == "ASSIGN") return OperandRole::kTarget;
  if (command == "FORMATTIME") {
    return option == "DATESEP" || option == "TIMESEP" ? OperandRole::kArgument
                                                      : OperandRole::kTarget;
  }
  return kGiven.Has(option) ? OperandRole::kTarget : OperandRole::kArgument;
}

}  // namespace

// ELSE and WHEN count as boundaries too, so each starts a unit: WHEN is read like a verb, ELSE is
// taken off by ReadUnit. Only words qualify, so a literal "MOVE" ends nothing.
bool IsStatementBoundary(const StatementToken& token) {
  if (token.kind != Kind::kWord) return false;
  return IsVerb(token.text) || IsScopeEnd(token.text) || token.text == "ELSE" ||
         token.text == "WHEN";
}

namespace {

// An EVALUATE or SEARCH whose WHEN phrases are still to come.
struct OpenSubject {
  bool boolean = false;  // TRUE or FALSE: its WHEN objects are conditions
  // Copies of the subject's operands: the EVALUATE statement has left the reader by the time its
  // WHEN phrases are read, and each WHEN needs them in its own list.
  std::vector<Operand> operands;
};
// One entry for an EVALUATE or SEARCH still open, innermost last. Evaluate and Search push it,
// When reads the last, and END-EVALUATE, END-SEARCH or a period removes it. For a SEARCH the
// subjects stay empty.
struct OpenScope {
  bool search = false;
  std::vector<OpenSubject> subjects;
};

// The reader of one statement's tokens: what each verb takes.
class Verbs {
 public:
  Verbs(std::span<const StatementToken> tokens, Statement& s, std::vector<OpenScope>& scopes)
      : p_(tokens, s), s_(s), scopes_(scopes) {}

  // Reads the statement; false when it is not understood.
  bool Read() {
    enum class Verb {
      kOther,
      kMove,
      kCompute,
      kAdd,
      kSubtract,
      kMultiply,
      kDivide,
      kInitialize,
      kSet,
      kIf,
      kEvaluate,
      kWhen,
      kPerform,
      kSearch,
      kAccept,
      kDisplay,
      kRead,
      kWrite,
      kString,
      kUnstring,
      kInspect,
      kCall,
      kExec,
    };
    // Verbs that take the same phrases share a reader, RETURN with READ, and REWRITE and RELEASE
    // with WRITE; s_.verb still keeps the word as written.
    static const std::unordered_map<std::string_view, Verb> kVerbs = {
        {"MOVE", Verb::kMove},
        {"COMPUTE", Verb::kCompute},
        {"ADD", Verb::kAdd},
        {"SUBTRACT", Verb::kSubtract},
        {"MULTIPLY", Verb::kMultiply},
        {"DIVIDE", Verb::kDivide},
        {"INITIALIZE", Verb::kInitialize},
        {"SET", Verb::kSet},
        {"IF", Verb::kIf},
        {"EVALUATE", Verb::kEvaluate},
        {"WHEN", Verb::kWhen},
        {"PERFORM", Verb::kPerform},
        {"SEARCH", Verb::kSearch},
        {"ACCEPT", Verb::kAccept},
        {"DISPLAY", Verb::kDisplay},
        {"READ", Verb::kRead},
        {"RETURN", Verb::kRead},
        {"WRITE", Verb::kWrite},
        {"REWRITE", Verb::kWrite},
        {"RELEASE", Verb::kWrite},
        {"STRING", Verb::kString},
        {"UNSTRING", Verb::kUnstring},
        {"INSPECT", Verb::kInspect},
        {"CALL", Verb::kCall},
        {"EXEC", Verb::kExec},
        {"EXECUTE", Verb::kExec},
    };
    const auto found = kVerbs.find(p_.Peek()->text);
    const Verb verb = found == kVerbs.end() ? Verb::kOther : found->second;
    if (verb == Verb::kOther) {
      // A statement that moves no data item this model follows: its words are passed over.
      return true;
    }
    s_.verb = p_.Peek()->text;
    p_.Skip();
    bool ok = true;
    switch (verb) {
      case Verb::kMove:
        ok = Move();
        break;
      case Verb::kCompute:
        ok = Compute();
        break;
      case Verb::kAdd:
        ok = Arithmetic("TO");
        break;
      case Verb::kSubtract:
        ok = Arithmetic("FROM");
        break;
      case Verb::kMultiply:
        ok = Arithmetic("BY");
        break;
      case Verb::kDivide:
        ok = Divide();
        break;
      case Verb::kInitialize:
        ok = Initialize();
        break;
      case Verb::kSet:
        ok = Set();
        break;
      case Verb::kIf:
        ok = p_.Condition();
        break;
      case Verb::kEvaluate:
        ok = Evaluate();
        break;
      case Verb::kWhen:
        ok = When();
        break;
      case Verb::kPerform:
        ok = Perform();
        break;
      case Verb::kSearch:
        ok = Search();
        break;
      case Verb::kAccept:
        ok = Accept();
        break;
      case Verb::kDisplay:
        ok = Display();
        break;
      case Verb::kRead:
        ok = Read(s_.verb);
        break;
      case Verb::kWrite:
        ok = Write();
        break;
      case Verb::kString:
        ok = String();
        break;
      case Verb::kUnstring:
        ok = Unstring();
        break;
      case Verb::kInspect:
        ok = Inspect();
        break;
      case Verb::kCall:
        ok = Call();
        break;
      case Verb::kExec:
        // Exec checks for itself that END-EXEC was the last token, so the trailing words below do
        // not apply.
        return Exec();
      case Verb::kOther:
        break;
    }
    // What a reader leaves must be made of trailing words alone, such as THEN or AT END; one other
    // word left over makes the whole statement not understood. The statements behind AT END are
    // units of their own, since their verbs are boundaries.
    if (!ok) return false;
    while (!p_.AtEnd() && Trailing(*p_.Peek())) p_.Skip();
    return p_.AtEnd();
  }

 private:
  bool Corresponding() {
    if (p_.Accept("CORRESPONDING") || p_.Accept("CORR")) {
      s_.detail = "CORRESPONDING";
      return true;
    }
    return false;
  }

  bool Move() {
    Corresponding();
    if (!p_.Operand(Role::kSource)) return false;
    if (!p_.Accept("TO")) return false;
    return p_.Operands(Role::kTarget) > 0;
  }

  bool Compute() {
    if (p_.Operands(Role::kTarget) == 0) return false;
    if (!(p_.Peek() != nullptr && p_.Peek()->kind == Kind::kOperator && p_.Peek()->text == "=") &&
        !p_.PeekWord("EQUAL")) {
      return false;
    }
    p_.Skip();
    return p_.Expression(Role::kSource);
  }

  // Sets the role of the operands from FROM on.
  void Recast(size_t from, Role role) {
    for (size_t i = from; i < s_.operands.size(); ++i) s_.operands[i].role = role;
  }

  // ADD a TO b, SUBTRACT a FROM b, MULTIPLY a BY b, each [GIVING c]: b is changed in place,
  // or read when GIVING names what is changed.
  bool Arithmetic(std::string_view into) {
    Corresponding();
    if (p_.Operands(Role::kSource) == 0) return false;
    // Index of the first operand after the sources. In ADD A TO B GIVING C it is 1: B is read as
    // changed in place, then recast to a source when GIVING turns up, and C becomes the target.
    const size_t second = s_.operands.size();
    if (p_.Accept(into) && p_.Operands(Role::kSourceTarget) == 0) return false;
    if (p_.Accept("GIVING")) {
      Recast(second, Role::kSource);
      if (p_.Operands(Role::kTarget) == 0) return false;
    }
    // ADD A B GIVING C passes with no TO; ADD A alone fails, as it changes nothing.
    return s_.operands.size() > second;
  }

  bool Divide() {
    if (!p_.Operand(Role::kSource)) return false;
    const size_t second = s_.operands.size();
    if (!p_.Accept("INTO") && !p_.Accept("BY")) return false;
    if (p_.Operands(Role::kSourceTarget) == 0) return false;
    if (p_.Accept("GIVING")) {
      // DIVIDE A INTO B changes B; with GIVING C, B is only read, which shows too late to choose
      // its role at once.
      Recast(second, Role::kSource);
      if (p_.Operands(Role::kTarget) == 0) return false;
    }
    if (p_.Accept("REMAINDER") && !p_.Operand(Role::kTarget)) return false;
    return true;
  }

  bool Initialize() {
    if (p_.Operands(Role::kTarget) == 0) return false;
    // WITH FILLER, ALL TO VALUE, REPLACING category DATA BY value, THEN TO DEFAULT.
    while (!p_.AtEnd() && !p_.AtPhrase()) {
      // Only the value after BY is data; REPLACING, the categories and DATA are keywords and are
      // passed over. A word that is no keyword fails, as it would be an item left unread.
      if (p_.Accept("BY")) {
        if (!p_.Operand(Role::kSource)) return false;
        continue;
      }
      const StatementToken* t = p_.Peek();
      if (t->kind != Kind::kWord || !IsKeyword(t->text)) return false;
      p_.Skip();
    }
    return true;
  }

  bool Set() {
    const size_t first = s_.operands.size();
    if (p_.Operands(Role::kTarget) == 0) return false;
    if (p_.Accept("UP") || p_.Accept("DOWN")) {
      // UP and DOWN work on the old value, so the items are read as well as set.
      Recast(first, Role::kSourceTarget);
      return p_.Accept("BY") && p_.Operand(Role::kSource);
    }
    if (!p_.Accept("TO")) return false;
    const StatementToken* t = p_.Peek();
    // TRUE, FALSE and ON are keywords, which Operand refuses, so the source is built by hand as a
    // figurative constant with the token's line.
    if (t != nullptr && (t->Is("TRUE") || t->Is("FALSE") || t->Is("ON") || t->Is("OFF"))) {
      Reference value;
      value.kind = Reference::Kind::kFigurative;
      value.name = t->text;
      s_.operands.push_back({Role::kSource, std::move(value), {}, t->line});
      p_.Skip();
      return true;
    }
    return p_.Operand(Role::kSource);
  }

  bool Evaluate() {
    OpenScope scope;
    do {
      OpenSubject subject;
      const size_t first = s_.operands.size();
      if (p_.PeekWord("TRUE") || p_.PeekWord("FALSE")) {
        subject.boolean = true;
        p_.Skip();
      } else {
        // Condition adds a comparison for A > B and none for A or A + 1, so the count tells a
        // condition from a value.
        const size_t before = s_.comparisons.size();
        if (!p_.Condition()) return false;
        // A subject that is itself a condition is matched by TRUE and FALSE.
        subject.boolean = s_.comparisons.size() > before;
      }
      subject.operands.assign(s_.operands.begin() + static_cast<std::ptrdiff_t>(first),
                              s_.operands.end());
      scope.subjects.push_back(std::move(subject));
    } while (p_.Accept("ALSO"));
    scopes_.push_back(std::move(scope));
    return true;
  }

  bool When() {
    if (scopes_.empty()) return false;
    OpenScope& scope = scopes_.back();
    if (scope.search) return p_.Condition();
    if (p_.Accept("OTHER")) return true;
    size_t k = 0;
    do {
      if (k >= scope.subjects.size()) return false;
      // Objects match subjects by position. K moves on before the tests below, so ANY, TRUE and
      // FALSE use up their subject without a comparison.
      const OpenSubject& subject = scope.subjects[k++];
      if (p_.Accept("ANY") || p_.Accept("TRUE") || p_.Accept("FALSE")) continue;
      if (subject.boolean) {
        if (!p_.Condition()) return false;
        continue;
      }
      const size_t left = s_.operands.size();
      // Comparisons index the operands of their own statement, so the subject's are copied into
      // this WHEN first.
      s_.operands.insert(s_.operands.end(), subject.operands.begin(), subject.operands.end());
      const size_t right = s_.operands.size();
      // WHEN > 5: a relation to the subject, as some compilers take it.
      if (std::optional<std::string> op = p_.RelationalOperator()) {
        if (!p_.Expression(Role::kCompared)) return false;
        p_.Compare(left, right, *op, right, s_.operands.size());
        continue;
      }
      // RelationalOperator takes NOT = but gives the cursor back on a bare NOT, which is left for
      // here: WHEN NOT 5 becomes NOT =.
      const bool negated = p_.Accept("NOT");
      if (!p_.Expression(Role::kCompared)) return false;
      if (p_.Accept("THRU") || p_.Accept("THROUGH")) {
        const size_t upper = s_.operands.size();
        if (!p_.Expression(Role::kCompared)) return false;
        // WHEN 1 THRU 5 on subject X holds operands X, 1 and 5, at 0, 1 and 2: the first
        // comparison is X >= 1, the second X <= 5.
        p_.Compare(left, right, negated ? "NOT >=" : ">=", right, upper);
        p_.Compare(left, right, negated ? "NOT <=" : "<=", upper, s_.operands.size());
      } else {
        p_.Compare(left, right, negated ? "NOT =" : "=", right, s_.operands.size());
      }
    } while (p_.Accept("ALSO"));
    return true;
  }

  bool Perform() {
    // A procedure name, with THRU another; not an item that says how many TIMES.
    // Paragraphs may be named by digits alone (PERFORM 100 THRU 199).
    auto name = [&](const StatementToken* n) {
      return n != nullptr && ((n->kind == Kind::kWord && !IsKeyword(n->text)) ||
                              (n->kind == Kind::kNumber &&
                               n->text.find_first_not_of("0123456789") == std::string::npos));
    };
    // Decides whether a procedure name comes first. In PERFORM 5 TIMES and PERFORM N TIMES it does
    // not, as TIMES follows; in PERFORM PARA-1 5 TIMES the name is passed over and 5 is left as
    // the count. A parenthesis after the word marks a subscripted item, so a count.
    const StatementToken* t = p_.Peek();
    const StatementToken* after = p_.Peek(1);
    if (name(t) && !p_.PeekWord("TIMES", 1) && !p_.PeekWord("OF", 1) && !p_.PeekWord("IN", 1) &&
        !(after != nullptr && after->kind == Kind::kLeftParen) && p_.AtOperand()) {
      p_.Skip();
      if (p_.Accept("THRU") || p_.Accept("THROUGH")) {
        if (!name(p_.Peek())) return false;
        p_.Skip();
      }
    } else if (t != nullptr && t->kind == Kind::kWord && !IsKeyword(t->text) &&
               (p_.PeekWord("OF", 1) || p_.PeekWord("IN", 1)) && !p_.PeekWord("TIMES", 3)) {
      // Three words go at once. With TIMES as the fourth, as in N OF REC TIMES, this is not
      // reached and the item is read as the count.
      p_.set_pos(p_.pos() + 3);  // PARAGRAPH OF SECTION
    }
    if (p_.AtOperand()) {
      if (!p_.Operand(Role::kSource) || !p_.Accept("TIMES")) return false;
      return true;
    }
    if (p_.Accept("FOREVER")) return true;
    if (p_.Accept("WITH")) {
      if (!p_.Accept("TEST") || !(p_.Accept("BEFORE") || p_.Accept("AFTER"))) return false;
    } else if (p_.Accept("TEST")) {
      if (!(p_.Accept("BEFORE") || p_.Accept("AFTER"))) return false;
    }
    if (p_.Accept("VARYING")) {
      do {
        // The varied item is set from FROM and stepped by BY, hence read and changed. AFTER adds
        // another such item with the same phrases.
        if (!p_.Operand(Role::kSourceTarget) || !p_.Accept("FROM") ||
            !p_.Expression(Role::kSource) || !p_.Accept("BY") || !p_.Expression(Role::kSource) ||
            !p_.Accept("UNTIL")) {
          return false;
        }
        p_.Condition();
      } while (p_.Accept("AFTER"));
      return true;
    }
    if (p_.Accept("UNTIL")) p_.Condition();  // UNTIL EXIT ends the condition at once
    return true;
  }

  bool Search() {
    // ALL is taken first, as Operand refuses ALL before a table's name.
    if (p_.Accept("ALL")) s_.detail = "ALL";
    if (!p_.Operand(Role::kSource)) return false;
    if (p_.Accept("VARYING") && !p_.Operand(Role::kSourceTarget)) return false;
    OpenScope scope;
    scope.search = true;
    scopes_.push_back(std::move(scope));
    return true;
  }

  bool Accept() {
    if (!p_.Accept("OMITTED") && !p_.Operand(Role::kTarget)) return false;
    if (!p_.Accept("FROM")) {
      // The phrases of a screen (AT 0101, WITH AUTO ...), up to ON EXCEPTION.
      while (!p_.AtEnd()) {
        // Looks one token further when NOT stands first, so NOT ON EXCEPTION is found like ON
        // EXCEPTION. The phrase is left in place for the trailing words to be passed over.
        const size_t at = p_.PeekWord("NOT") ? 1 : 0;
        if (p_.PeekWord("EXCEPTION", at) ||
            (p_.PeekWord("ON", at) && p_.PeekWord("EXCEPTION", at + 1))) {
          break;
        }
        p_.Skip();
      }
      return true;
    }
    const StatementToken* t = p_.Peek();
    if (t == nullptr || t->kind != Kind::kWord) return false;
    // ACCEPT WS-DATE FROM DATE YYYYMMDD gives the detail DATE YYYYMMDD and the target WS-DATE; a
    // plain DATE stays DATE.
    s_.detail = t->text;
    p_.Skip();
    if (p_.PeekWord("YYYYMMDD") || p_.PeekWord("YYYYDDD")) {
      s_.detail += " " + p_.Peek()->text;
      p_.Skip();
    }
    if (p_.AtOperand()) p_.Operand(Role::kSource);  // ENVIRONMENT "NAME"
    return true;
  }

  bool Read(const std::string& verb) {
    if (!p_.Operand(Role::kFile)) return false;
    while (p_.Accept("NEXT") || p_.Accept("PREVIOUS") || p_.Accept("RECORD")) {
    }
    if (p_.Accept("INTO") && !p_.Operand(Role::kTarget)) return false;
    if (verb == "READ") {
      while (!p_.AtEnd() && !p_.AtPhrase()) {
        if (p_.Accept("KEY")) {
          p_.Accept("IS");
          if (!p_.Operand(Role::kSource)) return false;
          continue;
        }
        if (!(p_.Accept("WITH") || p_.Accept("NO") || p_.Accept("LOCK") || p_.Accept("WAIT") ||
              p_.Accept("IGNORE"))) {
          return false;
        }
      }
    }
    return true;
  }

  // The items and literals shown; UPON, WITH NO ADVANCING and a screen's phrases move no data.
  bool Display() {
    if (!p_.AtOperand()) return false;
    while (!p_.AtEnd() && !p_.AtPhrase()) {
      if (p_.Accept("UPON")) {
        p_.Skip();  // the device or mnemonic name
        continue;
      }
      if (p_.PeekWord("WITH") || p_.PeekWord("NO") || !p_.AtOperand()) {
        p_.Skip();
        continue;
      }
      if (!p_.Operand(Role::kSource)) return false;
    }
    return true;
  }

  bool Write() {
    // The record is the target: with FROM, the item is moved into it before it is written.
    if (!p_.Operand(Role::kTarget)) return false;
    if (p_.Accept("FROM") && !p_.Operand(Role::kSource)) return false;
    if (p_.Accept("BEFORE") || p_.Accept("AFTER")) {
      p_.Accept("ADVANCING");
      if (p_.Accept("PAGE")) return true;
      // A count of lines becomes a source; so does a mnemonic name in its place, as a word that is
      // no keyword begins an operand.
      if (p_.AtOperand() && !p_.Operand(Role::kSource)) return false;
      if (!(p_.Accept("LINES") || p_.Accept("LINE"))) p_.Accept("PAGE");
    }
    return true;
  }

  bool String() {
    // Each round takes a run of sources and the delimiter they share: STRING A B DELIMITED BY
    // SPACE C DELIMITED BY SIZE INTO D has two rounds. A round without a source fails, so the loop
    // cannot stand still.
    while (!p_.AtEnd() && !p_.PeekWord("INTO")) {
      if (p_.Operands(Role::kSource) == 0) return false;
      if (p_.Accept("DELIMITED")) {
        p_.Accept("BY");
        if (!p_.Accept("SIZE") && !p_.Operand(Role::kDelimiter)) return false;
      }
    }
    if (!p_.Accept("INTO") || !p_.Operand(Role::kTarget)) return false;
    p_.Accept("WITH");
    // The pointer is read for the place to start and moved on by the statement.
    if (p_.Accept("POINTER") && !p_.Operand(Role::kSourceTarget)) return false;
    return true;
  }

  bool Unstring() {
    if (!p_.Operand(Role::kSource)) return false;
    if (p_.Accept("DELIMITED")) {
      p_.Accept("BY");
      do {
        p_.Accept("ALL");
        if (!p_.Operand(Role::kDelimiter)) return false;
      } while (p_.Accept("OR"));
    }
    if (!p_.Accept("INTO")) return false;
    // Counts the receiving items alone; DELIMITER IN and COUNT IN items are targets too, but one
    // of them cannot stand without a receiver.
    size_t targets = 0;
    while (p_.AtOperand() && !p_.AtPhrase()) {
      if (!p_.Operand(Role::kTarget)) return false;
      ++targets;
      if (p_.Accept("DELIMITER")) {
        p_.Accept("IN");
        if (!p_.Operand(Role::kTarget)) return false;
      }
      if (p_.Accept("COUNT")) {
        p_.Accept("IN");
        if (!p_.Operand(Role::kTarget)) return false;
      }
    }
    if (targets == 0) return false;
    p_.Accept("WITH");
    if (p_.Accept("POINTER") && !p_.Operand(Role::kSourceTarget)) return false;
    if (p_.Accept("TALLYING")) {
      p_.Accept("IN");
      if (!p_.Operand(Role::kSourceTarget)) return false;
    }
    return true;
  }

  bool Inspect() {
    // An index, as the vector may move its elements while later operands are added; the role is
    // corrected at the end, when REPLACING or CONVERTING has been seen.
    const size_t inspected = s_.operands.size();
    if (!p_.Operand(Role::kSource)) return false;
    bool changes = false;
    bool any = false;
    while (!p_.AtEnd() && !p_.AtPhrase()) {
      const StatementToken* t = p_.Peek();
      if (t->Is("REPLACING") || t->Is("CONVERTING")) changes = true;
      if (t->Is("TALLYING") || t->Is("REPLACING") || t->Is("CONVERTING")) any = true;
      // ALL, LEADING, BY, BEFORE and the like end up here. ALL goes as a keyword of its own, so in
      // ALL "X" the operand is the literal.
      if (t->kind == Kind::kWord && IsKeyword(t->text)) {
        p_.Skip();
        continue;
      }
      // A counter stands before FOR.
      const size_t at = p_.pos();
      // Reads ahead into a throwaway reference, then rewinds, since the role depends on the word
      // after the operand: in TALLYING N FOR ALL SPACES, N is changed and SPACES is read.
      Reference probe;
      const bool counter = p_.ReadReference(probe) && p_.PeekWord("FOR");
      p_.set_pos(at);
      if (!p_.Operand(counter ? Role::kSourceTarget : Role::kSource)) return false;
    }
    if (changes) s_.operands[inspected].role = Role::kSourceTarget;
    return any;
  }

  bool Call() {
    while (p_.Accept("STATIC") || p_.Accept("STDCALL")) {
    }
    if (!p_.Operand(Role::kProgram)) return false;
    if (p_.Accept("USING")) {
      // The mode holds until another is named: USING BY CONTENT A B BY REFERENCE C gives CONTENT,
      // CONTENT, REFERENCE.
      std::string mode = "REFERENCE";
      while (!p_.AtEnd() && !p_.AtPhrase() && !p_.PeekWord("RETURNING")) {
        if (p_.Accept("BY")) continue;
        if (p_.PeekWord("REFERENCE") || p_.PeekWord("CONTENT") || p_.PeekWord("VALUE")) {
          mode = p_.Peek()->text;
          p_.Skip();
          continue;
        }
        // OMITTED adds no operand, so an operand's place in the list is not always its place among
        // the arguments.
        if (p_.Accept("OMITTED")) continue;
        if (!p_.Operand(Role::kArgument, mode)) return false;
      }
    }
    if (p_.Accept("RETURNING") && !p_.Operand(Role::kTarget)) return false;
    return true;
  }

  bool Exec() {
    const StatementToken* language = p_.Peek();
    if (language == nullptr || language->kind != Kind::kWord) return false;
    const std::string lang = language->text;
    s_.verb = "EXEC " + lang;
    p_.Skip();
    bool ended = false;
    if (lang == "CICS" || lang == "DLI") {
      // The first word names the command, and each option's name becomes the mode of its operand.
      // In RECEIVE MAP('M') INTO(REC) the command is RECEIVE, the literal is an argument with mode
      // MAP, and REC is a target with mode INTO.
      std::string command;
      while (!p_.AtEnd()) {
        const StatementToken* t = p_.Peek();
        if (t->Is("END-EXEC")) {
          ended = true;
          p_.Skip();
          break;
        }
        if (t->kind != Kind::kWord) {
          p_.Skip();
          continue;
        }
        const std::string option = t->text;
        p_.Skip();
        const StatementToken* open = p_.Peek();
        if (open == nullptr || open->kind != Kind::kLeftParen) {
          if (command.empty()) command = option;
          continue;
        }
        if (command.empty()) command = option;  // SEND MAP('X'): the command is SEND
        p_.Skip();
        // Remembered so that a value such as (A + B), of which Operand takes just A, can be
        // dropped whole.
        const size_t operands = s_.operands.size();
        const bool one = p_.Operand(CicsRole(command, option), option);
        if (one && p_.Peek() != nullptr && p_.Peek()->kind == Kind::kRightParen) {
          p_.Skip();
          continue;
        }
        // A value that is no single operand (DLI's WHERE (KEY = ITEM)): passed over.
        s_.operands.resize(operands);
        // Starts at 1 for the parenthesis already passed; the loop ends just behind its partner or
        // at the end of the tokens.
        size_t depth = 1;
        while (!p_.AtEnd() && depth > 0) {
          if (p_.Peek()->kind == Kind::kLeftParen) ++depth;
          if (p_.Peek()->kind == Kind::kRightParen) --depth;
          p_.Skip();
        }
      }
      s_.detail = command;
    } else {
      // True from INTO up to the next word other than INDICATOR. SELECT X INTO :A, :B FROM T WHERE
      // K = :C makes A and B targets, FROM ends that, and C is a source; in INSERT INTO T the
      // table's name ends it at once.
      bool into = false;
      while (!p_.AtEnd()) {
        const StatementToken* t = p_.Peek();
        if (t->Is("END-EXEC")) {
          ended = true;
          p_.Skip();
          break;
        }
        if (t->kind == Kind::kHostVariable) {
          p_.Operand(into ? Role::kTarget : Role::kSource);
          continue;
        }
        if (t->kind == Kind::kWord) {
          if (s_.detail.empty()) s_.detail = t->text;
          if (t->text != "INDICATOR") into = t->text == "INTO";
        }
        p_.Skip();
      }
    }
    return ended && p_.AtEnd();
  }

  StatementParser p_;
  Statement& s_;
  std::vector<OpenScope>& scopes_;
};

}  // namespace

// Holds what must outlive one unit: a WHEN is read with a new Verbs but needs the scope its
// EVALUATE left.
struct StatementReader::Open {
  std::vector<OpenScope> scopes;
};

StatementReader::StatementReader(ProgramModel& program, const std::vector<SourcePlace>& files)
    : program_(program), files_(files), open_(std::make_unique<Open>()) {}

SourcePlace StatementReader::Place(const StatementToken& token) const {
  SourcePlace place;
  if (token.file < files_.size()) place = files_[token.file];
  place.line = token.line;
  return place;
}

// Defined here, where Open is complete, as the unique_ptr needs that to delete it.
StatementReader::~StatementReader() = default;

// Collects tokens into a unit and reads it when a period, a boundary word or END-EXEC shows that
// it is complete. Once an end is reached, later tokens are ignored and the same End comes back.
StatementReader::End StatementReader::Feed(StatementToken token) {
  if (end_ != End::kNone) return end_;
  // Inside EXEC, words such as DELETE or SET belong to the embedded language and must not cut the
  // unit; a period still does.
  const bool in_exec = !unit_.empty() && (unit_.front().Is("EXEC") || unit_.front().Is("EXECUTE"));
  if (token.kind == Kind::kPeriod) {
    ReadUnit();
    open_->scopes.clear();  // a period ends every statement still open
    return end_;
  }
  if (in_exec) {
    const bool last = token.Is("END-EXEC");
    unit_.push_back(std::move(token));
    // Read at once, since END-EXEC needs no period and what follows is a new unit.
    if (last) ReadUnit();
    return end_;
  }
  if (!unit_.empty() && IsStatementBoundary(token)) ReadUnit();
  // The unit just read may have ended the program; this token then belongs to no statement here.
  if (end_ != End::kNone) return end_;
  unit_.push_back(std::move(token));
  return end_;
}

void StatementReader::Finish() {
  if (end_ == End::kNone) ReadUnit();
}

// Sorts the unit before any verb reader sees it: program ends, the PROCEDURE DIVISION header,
// labels and scope ends are settled first, and the rest goes to Verbs. Each path ends by clearing
// the unit, and FIRST refers into it, so nothing may use it after done().
void StatementReader::ReadUnit() {
  if (unit_.empty()) return;
  const StatementToken& first = unit_.front();
  auto second = [&](std::string_view w) { return unit_.size() > 1 && unit_[1].Is(w); };
  auto done = [&] { unit_.clear(); };
  if (first.kind == Kind::kWord && !IsStatementBoundary(first)) {
    if (first.Is("END") && (second("PROGRAM") || second("FUNCTION"))) {
      end_ = End::kEndProgram;
      return done();
    }
    if ((first.Is("IDENTIFICATION") || first.Is("ID")) && second("DIVISION")) {
      end_ = End::kNextProgram;
      return done();
    }
    if (first.Is("PROCEDURE") && second("DIVISION")) {
      // The program's own parameters: PROCEDURE DIVISION [USING [BY REFERENCE|VALUE] a ...]
      // [RETURNING r].
      Statement s;
      s.verb = "PROCEDURE DIVISION";
      s.where = Place(first);
      StatementParser p(std::span<const StatementToken>(unit_).subspan(2), s);
      bool ok = true;
      if (p.Accept("USING") || p.Accept("CHAINING")) {
        std::string mode = "REFERENCE";
        while (!p.AtEnd() && !p.PeekWord("RETURNING")) {
          if (p.Accept("BY")) continue;
          if (p.PeekWord("REFERENCE") || p.PeekWord("VALUE")) {
            mode = p.Peek()->text;
            p.Skip();
            continue;
          }
          if (p.Accept("OPTIONAL")) continue;
          if (!p.Operand(OperandRole::kParameter, mode)) {
            ok = false;
            break;
          }
        }
      }
      if (ok && p.Accept("RETURNING") && !p.Operand(OperandRole::kTarget)) ok = false;
      if (ok && p.AtEnd()) {
        // A header without parameters is understood but not stored. One that does not parse falls
        // through and is counted as not understood below.
        if (!s.operands.empty()) program_.statements.push_back(std::move(s));
        return done();
      }
    } else {
      // A paragraph or section header, DECLARATIVES, END DECLARATIVES.
      const bool label =
          unit_.size() == 1 ||
          (second("SECTION") &&
           (unit_.size() == 2 || (unit_.size() == 3 && unit_[2].kind == Kind::kNumber))) ||
          (first.Is("END") && second("DECLARATIVES") && unit_.size() == 2);
      // A lone word, or SECTION with an optional segment number after it. Anything else that
      // starts with a plain word falls through to be counted as not understood.
      if (label) return done();
    }
  } else if (first.kind == Kind::kNumber && unit_.size() <= 3 &&
             (unit_.size() == 1 || second("SECTION"))) {
    return done();  // a paragraph or section named by digits
  }
  if (first.kind == Kind::kWord && IsStatementBoundary(first)) {
    if (IsScopeEnd(first.text) && unit_.size() == 1) {
      if ((first.Is("END-EVALUATE") || first.Is("END-SEARCH")) && !open_->scopes.empty()) {
        // Only EVALUATE and SEARCH push a scope, so other scope ends leave the stack alone.
        open_->scopes.pop_back();
      }
      return done();
    }
    if (first.Is("ELSE") && unit_.size() == 1) return done();
    if (first.Is("ELSE") || IsScopeEnd(first.text)) {
      // ELSE NEXT SENTENCE, END-READ NOT AT END: what follows stands on its own.
      if ((first.Is("END-EVALUATE") || first.Is("END-SEARCH")) && !open_->scopes.empty()) {
        open_->scopes.pop_back();
      }
      // At least one token remains after this, since a unit of a single ELSE or scope end has
      // returned above, so front() below is valid.
      unit_.erase(unit_.begin());
      bool trailing = true;
      for (const StatementToken& t : unit_) trailing = trailing && Trailing(t);
      if (trailing) return done();
    }
  }
  Statement s;
  bool ok = unit_.front().kind == Kind::kWord && IsStatementBoundary(unit_.front());
  if (ok) {
    Verbs verbs(unit_, s, open_->scopes);
    ok = verbs.Read();
  }
  if (!ok) {
    // The count takes in each failure, while texts are kept up to a limit; what was read into S is
    // dropped.
    ++program_.statements_not_understood;
    if (program_.not_understood.size() < kMaxNotUnderstoodKept) {
      program_.not_understood.push_back(
          {Place(unit_.front()), UnitText(unit_), std::string(kStatementNotUnderstood)});
    }
  } else if (!s.operands.empty()) {
    // Stored only with operands: PERFORM PARA-1 is understood but leaves nothing in the model.
    s.where = Place(unit_.front());
    program_.statements.push_back(std::move(s));
  }
  done();
}

}  // namespace datehunt
