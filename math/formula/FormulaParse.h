#pragma once

// One parse of a formula text with the generated recognizers, for the formula
// builders (math/formula/FormulaBuilder.cpp).
//
// Creating the runtime's recognizers costs far more than parsing a skin
// formula: the runtime allocates and clears whole pools of tokens and tree
// nodes for each set. So every thread keeps one set between parses and resets
// it for each text. Parses do not affect each other: a reused set gives the
// same tree, the same result and the same messages on standard error as a new
// one. Each parse rewinds the runtime's token, tree-node and child-list pools
// and reuses their memory; the strings of earlier parses (texts, messages)
// stay until the set is freed, so a set is replaced once it has served a
// bounded amount of text. A parse that met syntax errors leaves the set as reusable as
// any other: the error state that the runtime's resets leave alone is put back
// as a new set has it. A parse that starts while the thread's set is in use
// gets a set of its own.

#include <cstddef>
#include <memory>

struct ANTLR3_BASE_TREE_struct;

namespace Orvel::Math
{

class CFormulaRecognizers;

class CFormulaParse
{
public:
    // `formula` must outlive the parse and end with '\0'.
    explicit CFormulaParse(const char* formula);
    CFormulaParse(const CFormulaParse&) = delete;
    CFormulaParse& operator=(const CFormulaParse&) = delete;
    // Hands the recognizers back to the thread, or frees them when they are used up.
    ~CFormulaParse();

    // The root of the syntax tree, or null when the text does not parse. The
    // tree lives as long as this object. Call once.
    ANTLR3_BASE_TREE_struct* Parse();

    // How many follow sets of the rule stack the parse merged to recover from
    // syntax errors: each rule left open counts once, however many rules
    // recover above it, so this grows with the text, not with its square.
    std::size_t FollowSetsMerged() const;

    // Frees the set that the calling thread keeps between parses, for a
    // thread done with formulas for a while (or a fuzz target, whose inputs
    // must each free what they allocate: the kept set grows over parses,
    // which libFuzzer takes for a leak and checks the whole heap for).
    static void ReleaseThreadSet();

private:
    std::unique_ptr<CFormulaRecognizers> m_recognizers;
    const char* m_formula = nullptr;
    // Whether m_recognizers is the thread's set, to be handed back.
    bool m_borrowed = false;
};

} // namespace Orvel::Math
