#include "math/FormulaParse.h"

#include <cstddef>
#include <cstring>

#include "FormulaLexer.h"
#include "FormulaParser.h"

namespace Orvel::Math
{

namespace
{
// What a set may parse before it is replaced. Its pools keep every tree node,
// token text and child list of the texts it parsed (about 10 KB for a skin
// formula), so this bounds them to about a megabyte per thread while the cost
// of making a set is still spread over a hundred formulas.
constexpr std::size_t kCharactersPerSet = 4 * 1024;
constexpr int kParsesPerSet = 128;

bool IsClean(const ANTLR3_RECOGNIZER_SHARED_STATE* state)
{
    return state->errorCount == 0 && state->error == ANTLR3_FALSE && state->exception == nullptr;
}
} // namespace

// The runtime objects of one set, created in order over a first text and
// released in reverse order.
class CFormulaRecognizers
{
public:
    CFormulaRecognizers() = default;
    CFormulaRecognizers(const CFormulaRecognizers&) = delete;
    CFormulaRecognizers& operator=(const CFormulaRecognizers&) = delete;

    ~CFormulaRecognizers()
    {
        if (m_parser != nullptr)
            m_parser->free(m_parser);
        if (m_tokens != nullptr)
            m_tokens->free(m_tokens);
        if (m_lexer != nullptr)
            m_lexer->free(m_lexer);
        if (m_input != nullptr)
            m_input->close(m_input);
    }

    // Points the set at `formula`, making the recognizers on first use. False
    // when the runtime could not make them.
    bool Start(const char* formula)
    {
        auto* text = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(formula));
        const auto size = static_cast<ANTLR3_UINT32>(std::strlen(formula));
        m_characters += size;
        ++m_parses;
        if (m_parser != nullptr)
        {
            // The stream rewinds over the new text (named after it, as a new
            // stream is, for the messages), the lexer takes the stream anew and
            // forgets its last token, the token stream drops its tokens and the
            // parser clears its error state and follow sets. The lexer's own
            // reset is left out: it recycles the token pools in a way that
            // loses every pool but the first when the set is freed.
            m_input->reuse(m_input, text, size, text);
            m_lexer->pLexer->setCharStream(m_lexer->pLexer, m_input);
            m_tokens->reset(m_tokens);
            m_parser->reset(m_parser);
            return true;
        }
        if (m_input != nullptr)
            return false;
        m_input = antlr3StringStreamNew(text, ANTLR3_ENC_8BIT, size, text);
        if (m_input == nullptr)
            return false;
        m_lexer = FormulaLexerNew(m_input);
        if (m_lexer == nullptr)
            return false;
        m_tokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(m_lexer));
        if (m_tokens == nullptr)
            return false;
        m_parser = FormulaParserNew(m_tokens);
        return m_parser != nullptr;
    }

    // The root of the tree of the text given to Start, or null on a syntax error.
    ANTLR3_BASE_TREE_struct* Parse()
    {
        const FormulaParser_formula_return result = m_parser->formula(m_parser);
        m_clean = IsClean(m_lexer->pLexer->rec->state) && IsClean(m_parser->pParser->rec->state);
        if (m_parser->pParser->rec->state->errorCount != 0)
            return nullptr;
        return result.tree;
    }

    bool IsReusable() const
    {
        return m_parser != nullptr && m_clean && m_characters < kCharactersPerSet && m_parses < kParsesPerSet;
    }

private:
    pANTLR3_INPUT_STREAM m_input = nullptr;
    pFormulaLexer m_lexer = nullptr;
    pANTLR3_COMMON_TOKEN_STREAM m_tokens = nullptr;
    pFormulaParser m_parser = nullptr;

    std::size_t m_characters = 0;
    int m_parses = 0;
    // Whether the last parse ran without any error.
    bool m_clean = false;
};

namespace
{
// The set of the calling thread, while no parse holds it.
thread_local std::unique_ptr<CFormulaRecognizers> t_idleSet;
// Whether a parse of this thread holds its set.
thread_local bool t_setInUse = false;
} // namespace

CFormulaParse::CFormulaParse(const char* formula) : m_formula(formula)
{
    const bool borrow = !t_setInUse;
    if (borrow)
        m_recognizers = std::move(t_idleSet);
    if (m_recognizers == nullptr)
        m_recognizers = std::make_unique<CFormulaRecognizers>();
    m_borrowed = borrow;
    t_setInUse = t_setInUse || borrow;
}

CFormulaParse::~CFormulaParse()
{
    if (!m_borrowed)
        return;
    t_setInUse = false;
    if (m_recognizers->IsReusable())
        t_idleSet = std::move(m_recognizers);
}

ANTLR3_BASE_TREE_struct* CFormulaParse::Parse()
{
    if (m_formula == nullptr || !m_recognizers->Start(m_formula))
        return nullptr;
    return m_recognizers->Parse();
}

} // namespace Orvel::Math
