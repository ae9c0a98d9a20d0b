#include "math/formula/FormulaParse.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FormulaLexer.h"
#include "FormulaParser.h"

namespace Orvel::Math
{

namespace
{
// What a set may parse before it is replaced. The pools are rewound for each
// parse, so a clean parse leaves little behind (the stream keeps a copy of
// each text as its name); a parse that met syntax errors also leaves the
// strings of its messages and of the tokens that recovery made up, so the
// text of such parses has the tighter bound.
constexpr std::size_t kCharactersPerSet = 64 * 1024;
constexpr std::size_t kKeptCharactersPerSet = 4 * 1024;
constexpr int kParsesPerSet = 1024;
constexpr int kKeptParsesPerSet = 128;

} // namespace

// Named rather than file-local: the recognizer set, a class the header names,
// holds an error state and a follow union.
namespace FormulaParseDetail
{
// The error state of a recognizer, which the runtime's resets leave as the
// last parse left it: a pending error makes the next parse's first rule fail
// at once, a lexer still in error recovery stays silent about the next
// text's errors, and the exceptions of every error so far stay chained.
struct SErrorState
{
    ANTLR3_BOOLEAN error = ANTLR3_FALSE;
    ANTLR3_BOOLEAN errorRecovery = ANTLR3_FALSE;
    ANTLR3_MARKER lastErrorIndex = -1;
    ANTLR3_BOOLEAN failed = ANTLR3_FALSE;
    ANTLR3_UINT32 errorCount = 0;
    ANTLR3_INT32 backtracking = 0;

    // The state as `state` has it, for a recognizer fresh from the runtime.
    static SErrorState Of(const ANTLR3_RECOGNIZER_SHARED_STATE* state)
    {
        return {state->error,      state->errorRecovery, state->lastErrorIndex,
                state->failed,     state->errorCount,    state->backtracking};
    }

    // Puts this state back into `state` and frees the exceptions it holds
    // (the runtime frees a whole chain from its first exception).
    void RestoreInto(ANTLR3_RECOGNIZER_SHARED_STATE* state) const
    {
        if (state->exception != nullptr)
            state->exception->freeEx(state->exception);
        state->exception = nullptr;
        state->error = error;
        state->errorRecovery = errorRecovery;
        state->lastErrorIndex = lastErrorIndex;
        state->failed = failed;
        state->errorCount = errorCount;
        state->backtracking = backtracking;
    }
};

class CFollowUnion;
// The follow-set union of the parse running on this thread, which the
// recognizer's callbacks (plain C function pointers) reach through here.
static thread_local CFollowUnion* t_runningUnion = nullptr;

// The union of the follow sets on the parser's rule stack, which error
// recovery asks for at every rule it unwinds. The runtime merges the whole
// stack for each question, so a text that leaves n rules open (a run of '('
// that never close) costs n^2 set merges. This keeps the union of every
// stack prefix instead: a frame's entry stays right for as long as the stack
// has not shrunk below it, so each pushed frame is merged once, and the
// answer is the same set the runtime gives.
class CFollowUnion
{
public:
    // Takes over the union of `recognizer`'s follow stack; call again after
    // the recognizer was reset, which may give it a new stack.
    void Attach(pANTLR3_BASE_RECOGNIZER recognizer)
    {
        if (recognizer->combineFollows != &CFollowUnion::Combine)
        {
            s_runtimeCombine.store(recognizer->combineFollows, std::memory_order_relaxed);
            recognizer->combineFollows = &CFollowUnion::Combine;
        }
        pANTLR3_STACK stack = recognizer->state->following;
        if (stack->pop != &CFollowUnion::Pop)
        {
            s_runtimePop.store(stack->pop, std::memory_order_relaxed);
            stack->pop = &CFollowUnion::Pop;
        }
        m_stack = stack;
        m_valid = 0;
        m_merged = 0;
    }

    // Follow sets merged since Attach.
    std::size_t Merged() const { return m_merged; }

private:
    static void* Pop(pANTLR3_STACK stack)
    {
        void* top = s_runtimePop.load(std::memory_order_relaxed)(stack);
        CFollowUnion* self = t_runningUnion;
        if (self != nullptr && self->m_stack == stack)
            self->m_valid = std::min<std::size_t>(self->m_valid, stack->size(stack));
        return top;
    }

    static pANTLR3_BITSET Combine(pANTLR3_BASE_RECOGNIZER recognizer, ANTLR3_BOOLEAN exact)
    {
        CFollowUnion* self = t_runningUnion;
        // Only the whole-stack union is kept; the exact form, which stops at
        // the first rule that cannot end, stays the runtime's.
        if (exact == ANTLR3_TRUE || self == nullptr || self->m_stack != recognizer->state->following)
            return s_runtimeCombine.load(std::memory_order_relaxed)(recognizer, exact);
        return self->Union();
    }

    pANTLR3_BITSET Union()
    {
        const std::size_t size = m_stack->size(m_stack);
        m_valid = std::min(m_valid, size);
        if (m_prefixes.size() < size)
            m_prefixes.resize(size);
        for (; m_valid < size; ++m_valid)
        {
            std::vector<ANTLR3_BITWORD>& prefix = m_prefixes[m_valid];
            if (m_valid == 0)
                prefix.clear();
            else
                prefix = m_prefixes[m_valid - 1];
            const auto* follow = static_cast<const ANTLR3_BITSET_LIST*>(
                m_stack->get(m_stack, static_cast<ANTLR3_INTKEY>(m_valid)));
            if (follow == nullptr)
                continue;
            ++m_merged;
            if (prefix.size() < follow->length)
                prefix.resize(follow->length, 0);
            for (ANTLR3_UINT32 word = 0; word < follow->length; ++word)
                prefix[word] |= follow->bits[word];
        }
        return NewBitset(size == 0 ? std::vector<ANTLR3_BITWORD>{} : m_prefixes[size - 1]);
    }

    // A set of the runtime's own, which the caller frees.
    static pANTLR3_BITSET NewBitset(const std::vector<ANTLR3_BITWORD>& words)
    {
        const auto bits = static_cast<ANTLR3_UINT32>(std::max<std::size_t>(words.size(), 1) * 64);
        pANTLR3_BITSET set = antlr3BitsetNew(bits);
        if (set == nullptr)
            return nullptr;
        for (std::size_t word = 0; word < words.size() && word < set->blist.length; ++word)
            set->blist.bits[word] = words[word];
        return set;
    }

    // The runtime's own functions, the same for every recognizer and stack.
    static inline std::atomic<void* (*)(pANTLR3_STACK)> s_runtimePop{nullptr};
    using CombineFunction = pANTLR3_BITSET (*)(pANTLR3_BASE_RECOGNIZER, ANTLR3_BOOLEAN);
    static inline std::atomic<CombineFunction> s_runtimeCombine{nullptr};

    pANTLR3_STACK m_stack = nullptr;
    // m_prefixes[i] is the union of the stack's entries 0 .. i; the first
    // m_valid of them match the stack as it is.
    std::vector<std::vector<ANTLR3_BITWORD>> m_prefixes;
    std::size_t m_valid = 0;
    std::size_t m_merged = 0;
};

} // namespace FormulaParseDetail

using FormulaParseDetail::CFollowUnion;
using FormulaParseDetail::SErrorState;
using FormulaParseDetail::t_runningUnion;

namespace
{
// Makes `followUnion` the one the callbacks of this thread reach while it lives.
class CRunningUnion
{
public:
    explicit CRunningUnion(CFollowUnion& followUnion) : m_previous(t_runningUnion)
    {
        t_runningUnion = &followUnion;
    }
    CRunningUnion(const CRunningUnion&) = delete;
    CRunningUnion& operator=(const CRunningUnion&) = delete;
    ~CRunningUnion() { t_runningUnion = m_previous; }

private:
    CFollowUnion* m_previous;
};

// The runtime hands out tokens, tree nodes and child lists from pools that
// only grow while a set lives, so every parse of a kept set used to take
// fresh memory: pages that the system maps and clears, and that the next set
// asked for again once a used-up set was freed. That cost several times the
// parse itself. Once a parse is over nothing refers to what it took (a set
// serves one parse at a time, and its tree dies with the parse), so the next
// parse rewinds each factory to the start of its first pool and reuses the
// same, warm memory.
void DrainStack(pANTLR3_STACK stack)
{
    if (stack == nullptr)
        return;
    while (stack->size(stack) > 0)
        stack->pop(stack);
}

// The token factory keeps every pool it made and starts over in the first
// on its own reset; tokens are overwritten as they are handed out again.
void RewindTokens(pANTLR3_TOKEN_FACTORY tokens)
{
    if (tokens != nullptr)
        tokens->reset(tokens);
}

// A token factory frees its pools up to the current one only: after a rewind
// the later ones would be lost when it is closed.
void PrepareTokensForClose(pANTLR3_TOKEN_FACTORY tokens)
{
    if (tokens == nullptr)
        return;
    tokens->thisPool = tokens->maxPool;
    tokens->nextToken = 0;
}

// The list and tree factories have no reset, and a pool they add after going
// back to the first would overwrite the second: pools beyond the first are
// freed here (the allocator hands the same blocks back to the next parse
// that needs them).
void RewindChildLists(pANTLR3_VECTOR_FACTORY lists)
{
    if (lists == nullptr || lists->thisPool < 0)
        return;
    DrainStack(lists->freeStack);
    for (ANTLR3_INT32 at = 0; at <= lists->thisPool; ++at)
    {
        pANTLR3_VECTOR pool = lists->pools[at];
        const ANTLR3_UINT32 used = at == lists->thisPool ? lists->nextVector : ANTLR3_FACTORY_VPOOL_SIZE;
        for (ANTLR3_UINT32 i = 0; i < used; ++i)
        {
            // A list that grew past its inline room owns a heap array, which
            // the factory would free when closed.
            pANTLR3_VECTOR list = pool + i;
            list->free(list);
            if (list->factoryMade == ANTLR3_TRUE && list->elementsSize > ANTLR3_VECTOR_INTERNAL_SIZE)
                std::free(list->elements);
            list->elements = list->internal;
            list->elementsSize = ANTLR3_VECTOR_INTERNAL_SIZE;
            list->count = 0;
        }
        if (at > 0)
        {
            std::free(pool);
            lists->pools[at] = nullptr;
        }
    }
    lists->thisPool = 0;
    lists->nextVector = 0;
}

void RewindTrees(pANTLR3_ARBORETUM trees)
{
    if (trees == nullptr || trees->thisPool < 0)
        return;
    RewindChildLists(trees->vFactory);
    // Nodes put back for reuse lie in the pools that are rewound; nodes own
    // nothing but their child lists.
    DrainStack(trees->nilStack);
    for (ANTLR3_INT32 at = 1; at <= trees->thisPool; ++at)
    {
        std::free(trees->pools[at]);
        trees->pools[at] = nullptr;
    }
    trees->thisPool = 0;
    trees->nextTree = 0;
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
            PrepareTokensForClose(m_parser->pParser->rec->state->tokFactory);
        if (m_lexer != nullptr)
            PrepareTokensForClose(TokenFactory());
        if (m_parser != nullptr)
            PrepareTokensForClose(NodeTokens());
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
        m_lastSize = size;
        ++m_parses;
        if (m_parser != nullptr)
        {
            // The stream rewinds over the new text (named after it, as a new
            // stream is, for the messages), the lexer takes the stream anew and
            // forgets its last token, the token stream drops its tokens and the
            // parser clears its error state and follow sets. The lexer's own
            // reset is left out: it recycles the token pools in a way that
            // loses every pool but the first when the set is freed.
            // Both recognizers then get back the whole error state they had
            // when new: the parser's reset leaves its pending error and
            // exceptions, and nothing here resets the lexer's.
            m_input->reuse(m_input, text, size, text);
            m_lexer->pLexer->setCharStream(m_lexer->pLexer, m_input);
            m_freshLexer.RestoreInto(m_lexer->pLexer->rec->state);
            m_tokens->reset(m_tokens);
            RewindTokens(TokenFactory());
            RewindTokens(m_parser->pParser->rec->state->tokFactory);
            RewindTokens(NodeTokens());
            RewindTrees(Trees());
            m_parser->reset(m_parser);
            m_freshParser.RestoreInto(m_parser->pParser->rec->state);
            m_followUnion.Attach(m_parser->pParser->rec);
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
        m_freshLexer = SErrorState::Of(m_lexer->pLexer->rec->state);
        m_tokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(m_lexer));
        if (m_tokens == nullptr)
            return false;
        m_parser = FormulaParserNew(m_tokens);
        if (m_parser == nullptr)
            return false;
        m_freshParser = SErrorState::Of(m_parser->pParser->rec->state);
        m_followUnion.Attach(m_parser->pParser->rec);
        return true;
    }

    // The root of the tree of the text given to Start, or null on a syntax error.
    ANTLR3_BASE_TREE_struct* Parse()
    {
        const CRunningUnion running(m_followUnion);
        const FormulaParser_formula_return result = m_parser->formula(m_parser);
        const bool failed = m_parser->pParser->rec->state->errorCount != 0;
        if (failed || m_lexer->pLexer->rec->state->errorCount != 0)
        {
            m_keptCharacters += m_lastSize;
            ++m_keptParses;
        }
        return failed ? nullptr : result.tree;
    }

    std::size_t FollowSetsMerged() const { return m_followUnion.Merged(); }

    bool IsReusable() const
    {
        return m_parser != nullptr && m_characters < kCharactersPerSet &&
               m_keptCharacters < kKeptCharactersPerSet && m_parses < kParsesPerSet &&
               m_keptParses < kKeptParsesPerSet;
    }

private:
    pANTLR3_TOKEN_FACTORY TokenFactory() const { return m_lexer->pLexer->rec->state->tokFactory; }

    // The tree adaptor's own factory, which makes the tokens of the nodes
    // the grammar adds (NEGATE, PARAM): left alone, it took a fresh pool
    // token, on fresh pages, for each of them in every parse.
    pANTLR3_TOKEN_FACTORY NodeTokens() const { return m_parser->adaptor->tokenFactory; }

    pANTLR3_ARBORETUM Trees() const
    {
        return static_cast<pANTLR3_COMMON_TREE_ADAPTOR>(m_parser->adaptor->super)->arboretum;
    }

    pANTLR3_INPUT_STREAM m_input = nullptr;
    pFormulaLexer m_lexer = nullptr;
    pANTLR3_COMMON_TOKEN_STREAM m_tokens = nullptr;
    pFormulaParser m_parser = nullptr;
    CFollowUnion m_followUnion;
    SErrorState m_freshLexer;
    SErrorState m_freshParser;

    std::size_t m_characters = 0;
    std::size_t m_keptCharacters = 0;
    std::size_t m_lastSize = 0;
    int m_parses = 0;
    int m_keptParses = 0;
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

void CFormulaParse::ReleaseThreadSet()
{
    t_idleSet.reset();
}

std::size_t CFormulaParse::FollowSetsMerged() const
{
    return m_recognizers->FollowSetsMerged();
}

} // namespace Orvel::Math
