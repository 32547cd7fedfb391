// Which optional content a document shows: the states its default configuration gives its
// optional-content groups (/OCProperties /D: /BaseState, /ON, /OFF), and the groups and
// membership dictionaries that content names through /OC. Content of a group that is off is
// not drawn, so it is no part of the page's text either.
#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <optional>
#include <set>

class PDFOptionalContent {
  public:
    // Nesting of visibility expressions at most, and their terms read in one membership
    // dictionary at most; an expression past them shows its content.
    static constexpr int kMaxExpressionDepth = 16;
    static constexpr std::size_t kMaxExpressionTerms = 4096;
    // Groups read from one /ON or /OFF array at most.
    static constexpr std::size_t kMaxListedGroups = 65536;

    // The states of the document whose catalog is `catalog`; without /OCProperties every
    // optional content shows.
    explicit PDFOptionalContent(QPDFObjectHandle catalog);

    // Whether content marked with `oc` shows: a group (/Type /OCG) by its state, a membership
    // dictionary (/Type /OCMD) by its expression or its policy over its groups; anything else
    // shows.
    bool isVisible(const QPDFObjectHandle& oc) const;

  private:
    bool groupIsOn(const QPDFObjectHandle& group) const;
    bool membershipShows(QPDFObjectHandle membership) const;
    // A visibility expression: a group, or an array of /And, /Or or /Not and its operands;
    // none for one that is malformed or past the limits, each term taking one of `budget`.
    std::optional<bool> expressionShows(QPDFObjectHandle expression, int depth,
                                        std::size_t& budget) const;

    bool active_ = false;
    bool baseOff_ = false;
    // The groups the configuration turns on (when the base state is off) or off.
    std::set<QPDFObjGen> listed_;
};
