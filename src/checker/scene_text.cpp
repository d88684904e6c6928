/*
 * Turns the scene's comma-separated setting texts into number lists and conditions, then tests a
 * condition against a state. The parsers reset their output first and return false with a message
 * on malformed text, so a caller must check the result before using the output. A parsed condition
 * is a conjunction of flags plus a `never` mark that overrides them.
 */
#include "checker/scene_text.h"

#include <cctype>

#include "platform/text.h"
#include "puzzles/small/rules.h"

namespace checker {

namespace {

std::string trim(const std::string& s) {
    // The casts matter: isspace is undefined for a negative char. All-blank text leaves a equal to
    // b and yields "".
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Whole decimal number (no sign), at most 9 digits; -1 otherwise: the reading
// the puzzles give their piece names.
int whole_number(const std::string& s) { return small_puzzles::name_number(s, 0); }

}  // namespace

int name_number(const std::string& name, size_t skip) { return small_puzzles::name_number(name, skip); }

bool parse_numbers(const std::string& text, std::vector<int>& out, std::string& error) {
    out.clear();
    if (trim(text).empty()) return true;
    for (const std::string& piece : eng::split(text, ',')) {
        int v = whole_number(trim(piece));
        if (v < 0) {
            error = "\"" + piece + "\" in \"" + text + "\" is not a number";
            return false;
        }
        // Numbers before a bad piece stay in the list: "3, x" fails with 3 already stored.
        out.push_back(v);
    }
    return true;
}

bool parse_condition(const std::string& text, bool empty_holds, Condition& out, std::string& error,
                     std::string* warning) {
    out = Condition{};
    if (text.empty() || text == "0") {
        // With `never` false and no flags listed, holds() is true for every state.
        out.never = !empty_holds;
        return true;
    }
    // The numbers: the pieces of the text between runs of non-digits, as the
    // game splits it; piece 0 is what comes before the first non-digit.
    std::vector<std::string> pieces{""};
    // True inside a run of non-digits, so a run opens one piece however long it is. "door2,seen10"
    // gives "", "2", "10".
    bool in_gap = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            pieces.back() += c;
            in_gap = false;
        } else {
            if (!in_gap) pieces.emplace_back();
            in_gap = true;
        }
    }
    std::vector<std::string> tokens = eng::split(text, ',');
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        FlagKind kind = kObj;
        bool known = true;
        // The kind word may stand anywhere in the token, and the first match in this order wins.
        if (t.find("obj") != std::string::npos)
            kind = kObj;
        else if (t.find("seen") != std::string::npos)
            kind = kSeen;
        else if (t.find("code") != std::string::npos)
            kind = kCode;
        else if (t.find("door") != std::string::npos)
            kind = kDoor;
        else
            known = false;
        // Token 0 pairs with piece 1, since piece 0 precedes the first non-digit. In "5,obj3" the
        // pieces are "5" and "3", so token "5" takes 3 and "obj3" has none left, which is an
        // error.
        int n = i + 1 < pieces.size() ? whole_number(pieces[i + 1]) : -1;
        if (n < 0) {
            error = "token \"" + t + "\" of \"" + text + "\" has no number of its own";
            out.never = true;
            return false;
        }
        // Checked before the kind is considered, so a token of unknown kind also needs a number in
        // range.
        if (n >= kFlagCount) {
            error = "token \"" + t + "\" of \"" + text + "\" names flag " + std::to_string(n) +
                    ", past the last flag " + std::to_string(kFlagCount - 1);
            out.never = true;
            return false;
        }
        if (known) {
            out.all.push_back({kind, n});
        } else {
            // The game counts such a token as a flag that is not set.
            out.never = true;
            // Keeps the first warning when several tokens are unknown.
            if (warning && warning->empty())
                *warning = "token \"" + t + "\" of \"" + text +
                           "\" names no flag kind (obj, seen, code or door), so the list never holds";
        }
    }
    return true;
}

bool parse_removal(const std::string& text, std::vector<int>& out, std::string& error) {
    out.clear();
    if (text.empty() || text == "0") return true;
    if (!parse_numbers(text, out, error)) return false;
    // The list still holds all the parsed numbers when this fails.
    if (out.size() > 2) {
        error = "removal list \"" + text + "\" names more than two items";
        return false;
    }
    return true;
}

bool holds(const Condition& c, const State& s) {
    // Tested first, because flags from known tokens may be listed beside the mark.
    if (c.never) return false;
    for (const FlagRef& f : c.all)
        if (!s.has(f)) return false;
    return true;
}

}  // namespace checker
