/*
 * Pairs the named sections of two code objects and hangs the pairs, with the unnamed lines between
 * them, under the parent pair. Run works through a stack of pairs and gives each a matcher of its
 * own, whose MatchOne registers the left side, then the right, adds gap objects and builds the
 * child list. The map finds a pair by key, while m_owned holds it until the parent takes it, so a
 * pair missing from m_owned has been taken already. A parent whose sides cannot both be registered
 * gets no children here and is hashed as a leaf.
 */
#include "compare/SameNameSectionMatcher.h"

#include <algorithm>

#include "parse/CodeDomain.h"
#include "platform/base/String.h"
#include "settings/AppServices.h"

namespace {

bool IsNamed(const CCodeObject* object)
{
    return object && object->GetKind() == COK_NAMED_SECTION;
}

std::wstring KeyOf(const CCodeObject* object)
{
    return object->GetName().StdString();
}

} // namespace

CSameNameSectionMatcher::CSameNameSectionMatcher(int language, TCompareMode mode, int nameMatch, ILineSource* left,
                                                 ILineSource* right, CObjectPair* pair, TCompareOptions& options)
    : m_language(language), m_mode(mode), m_nameMatch(nameMatch), m_pLeft(left), m_pRight(right), m_pPair(pair),
      m_options(options)
{
}

CSameNameSectionMatcher::~CSameNameSectionMatcher() = default;

void CSameNameSectionMatcher::Clear()
{
    m_map.clear();
    m_owned.clear();
}

std::unique_ptr<CObjectPair> CSameNameSectionMatcher::MakePair(CCodeObject* left, CCodeObject* right) const
{
    auto pair = std::make_unique<CObjectPair>(m_language, m_options.GeneralEnableInLineComparison, m_pPair, 0, true,
                                              true, m_options);
    pair->SetObjectsAndSources(left, m_pLeft, right, m_pRight);
    return pair;
}

// Tries the exact key first and then walks the map in key order, where the first fit wins. With
// nameMatch 2, f(int) and f(long) can meet because parameters are left out, but their scopes must
// agree; with 1 the parameters count and the scope does not; with 3 neither counts. MatchOne
// registers the left side while no pair has a right object yet, so the looser search can only
// succeed for the right side.
CSameNameSectionMatcher::TNameMap::const_iterator CSameNameSectionMatcher::Find(const CCodeObject* object, bool bLeft,
                                                                               int nameMatch) const
{
    const auto exact = m_map.find(KeyOf(object));
    if (exact != m_map.end() || nameMatch == 0 || !dynamic_cast<const CCodeDomain*>(object))
        return exact;
    const bool withParameters = (nameMatch & SAME_NAME_NO_PARAMETERS) == 0;
    CString scope, name;
    object->GetScopeAndName(scope, name, withParameters, true);
    const int otherSide = bLeft ? 1 : 0;
    for (auto it = m_map.begin(); it != m_map.end(); ++it) {
        const CCodeObject* other = it->second->GetObject(otherSide);
        if (!dynamic_cast<const CCodeDomain*>(other))
            continue;
        // A name taken on this side already is not offered again: two overloads on one
        // side must not read as one section defined twice.
        if (it->second->GetObject(1 - otherSide))
            continue;
        CString otherScope, otherName;
        other->GetScopeAndName(otherScope, otherName, withParameters, true);
        if (otherName == name && ((nameMatch & SAME_NAME_ANY_SCOPE) || otherScope == scope))
            return it;
    }
    return m_map.end();
}

// The first side registered creates one-sided pairs, and the second fills their empty half or adds
// pairs of its own. Entries made before a failure stay in the map, so the caller has to clear
// them, as MatchOne does.
bool CSameNameSectionMatcher::RegisterSide(bool bLeft)
{
    const int side = bLeft ? 0 : 1;
    CCodeObject* parent = m_pPair->GetObject(side);
    if (!parent || !parent->HasChildren())
        return false;
    for (CCodeObject* child : parent->GetChildren()) {
        if (!IsNamed(child))
            continue;
        const auto found = Find(child, bLeft, m_nameMatch);
        if (found != m_map.end()) {
            CObjectPair* pair = found->second;
            // A pair that already has an object on this side means the name came up earlier among
            // the same parent's children.
            if (pair->GetObject(side)) {
                CString text;
                text.Format(L"Redefined section is illegal in code-oriented mode. For example, in the %s file, there "
                            L"are more than one section: \n\t%s\nThe tool will auto use text-oriented mode to compare "
                            L"the %s.\nPlease switch to original mode, rename the section or change Allow option.",
                            bLeft ? L"left" : L"right", child->GetName().GetString(),
                            child->GetDepth() <= 1 ? L"whole file" : L"parent section");
                dyvex::AppMessageBox(text, MB_OK);
                return false;
            }
            pair->SetLineSource(bLeft, bLeft ? m_pLeft : m_pRight);
            pair->SetObject(side, child);
            continue;
        }
        auto pair = MakePair(bLeft ? child : nullptr, bLeft ? nullptr : child);
        m_map.emplace(KeyOf(child), pair.get());
        // std::move is only a cast, so get() still reads the pointer before emplace moves the pair
        // in, whichever argument is evaluated first.
        m_owned.emplace(pair.get(), std::move(pair));
    }
    return true;
}

// Goes down one side with a stack, using a temporary matcher for each level and bypassing
// RegisterSide: a repeated name is skipped without a message and its first section stays.
void CSameNameSectionMatcher::RegisterSideRecursive(bool bLeft)
{
    std::vector<CObjectPair*> pending{m_pPair};
    while (!pending.empty()) {
        CObjectPair* pair = pending.back();
        pending.pop_back();
        CSameNameSectionMatcher sub(m_language, m_mode, m_nameMatch, m_pLeft, m_pRight, pair, m_options);
        // A name taken twice at a deeper level does not stop the look-up of the others.
        sub.m_nameMatch = 0;
        const int side = bLeft ? 0 : 1;
        if (CCodeObject* parent = pair->GetObject(side)) {
            for (CCodeObject* child : parent->GetChildren()) {
                if (!IsNamed(child) || sub.m_map.count(KeyOf(child)))
                    continue;
                auto made = sub.MakePair(bLeft ? child : nullptr, bLeft ? nullptr : child);
                sub.m_map.emplace(KeyOf(child), made.get());
                sub.m_owned.emplace(made.get(), std::move(made));
            }
        }
        for (auto& [key, made] : sub.m_map) {
            if (made->IsSectionPair())
                pending.push_back(made);
            // emplace leaves a known key alone: a key met again under another parent keeps its
            // first pair in the map, but the later pair is still searched for sections below it.
            m_map.emplace(key, made);
        }
        // Ownership moves here before sub goes away, because pending and m_map hold plain pointers
        // to these pairs.
        for (auto& owned : sub.m_owned)
            m_owned.emplace(owned.first, std::move(owned.second));
        sub.m_owned.clear();
        sub.m_map.clear();
    }
}

void CSameNameSectionMatcher::AddGapObjects(int side)
{
    CCodeObject* parent = m_pPair->GetObject(side);
    ILineSource* source = side == 0 ? m_pLeft : m_pRight;
    if (!parent)
        return;
    // Gaps are relative to the parent object: its first line is 0.
    const int base = parent->GetOuterStart(true).y;
    TCodeObjectVector gaps;
    int next = 0;
    auto addGap = [&](int first, int last) {
        auto* block = new CCodeObject(COK_LINE_RANGE, CPoint(0, first), CPoint(0, last), parent);
        block->SetName(GLOBAL_BLOCK_NAME);
        if (source)
            block->ComputeHashes(*source);
        gaps.push_back(block);
    };
    for (const CCodeObject* child : parent->GetChildren()) {
        const int s = child->GetOuterStart(true).y - base;
        const int e = child->GetOuterEnd(true).y - base;
        if (next < s)
            addGap(next, s - 1);
        // The maximum keeps next from moving back when a child ends before a line that is already
        // covered.
        next = std::max(next, e + 1);
    }
    if (next < parent->GetLineCount())
        addGap(next, parent->GetLineCount() - 1);
    if (gaps.empty())
        return;
    std::vector<int> newIndexes, oldIndexes;
    parent->MergeChildren(gaps, newIndexes, oldIndexes);
}

// With the children g0, A, g1, B, g2, section A yields g1 and B yields nothing, because g2 is the
// last child and BuildChildList pairs it as the trailing edge.
std::vector<CCodeObject*> CSameNameSectionMatcher::TrailingGaps(int side, const CCodeObject* section) const
{
    std::vector<CCodeObject*> gaps;
    const CCodeObject* parent = m_pPair->GetObject(side);
    if (!parent || !section)
        return gaps;
    const TCodeObjectVector& children = parent->GetChildren();
    auto it = std::find(children.begin(), children.end(), section);
    if (it == children.end())
        return gaps;
    for (++it; it != children.end() && !IsNamed(*it); ++it) {
        if (it + 1 == children.end())
            break; // the last child is the parent's trailing edge
        gaps.push_back(*it);
    }
    return gaps;
}

void CSameNameSectionMatcher::AppendGapPair(CCodeObject* left, CCodeObject* right)
{
    if (!left && !right)
        return;
    m_pPair->AddChildPair(MakePair(left, right));
}

// Does nothing for a child whose key is not in the map. That happens to a right section matched by
// the looser search: its pair stands under the left section's key and comes in through that one.
void CSameNameSectionMatcher::AppendMapPair(const CCodeObject* child, std::vector<CObjectPair*>& appended)
{
    const auto found = m_map.find(KeyOf(child));
    if (found == m_map.end())
        return;
    CObjectPair* pair = found->second;
    auto owned = m_owned.find(pair);
    if (owned == m_owned.end())
        return; // taken already
    // The parent owns the pair from here on, so the plain pointer stays good after the entry is
    // erased, and a second call for the other side finds nothing to take.
    m_pPair->AddChildPair(std::move(owned->second));
    m_owned.erase(owned);
    appended.push_back(pair);
    // The gaps after the section on each side follow it, paired in order.
    std::vector<CCodeObject*> gaps[2] = {TrailingGaps(0, pair->GetObject(0)), TrailingGaps(1, pair->GetObject(1))};
    const size_t count = std::max(gaps[0].size(), gaps[1].size());
    for (size_t i = 0; i < count; ++i)
        AppendGapPair(i < gaps[0].size() ? gaps[0][i] : nullptr, i < gaps[1].size() ? gaps[1][i] : nullptr);
}

// Lays out the leading gaps, then the sections with the gaps that follow them, then the trailing
// gaps. In left mode the right side is walked second and adds just the sections that the left
// lacks; right mode mirrors this.
void CSameNameSectionMatcher::BuildChildList()
{
    CCodeObject* objects[2] = {m_pPair->GetObject(0), m_pPair->GetObject(1)};
    auto edge = [&](int side, bool first) -> CCodeObject* {
        if (!objects[side] || !objects[side]->HasChildren())
            return nullptr;
        CCodeObject* child = first ? objects[side]->GetChildren().front() : objects[side]->GetChildren().back();
        return IsNamed(child) ? nullptr : child;
    };
    // Leading unnamed code; the trailing edge is only taken when it is not the leading one.
    CCodeObject* leading[2] = {edge(0, true), edge(1, true)};
    AppendGapPair(leading[0], leading[1]);

    std::vector<CObjectPair*> appended;
    auto inOrder = [&](int side) {
        if (!objects[side])
            return;
        for (const CCodeObject* child : objects[side]->GetChildren())
            if (IsNamed(child))
                AppendMapPair(child, appended);
    };
    switch (m_mode) {
    case COMPARE_MODE_SAME_NAME_LEFT:
        inOrder(0);
        inOrder(1);
        break;
    case COMPARE_MODE_SAME_NAME_RIGHT:
        inOrder(1);
        inOrder(0);
        break;
    default:
        // AppendMapPair changes m_owned but not m_map, so the loop's iterators stay valid.
        for (const auto& [key, pair] : m_map) {
            const CCodeObject* child = pair->GetObject(0) ? pair->GetObject(0) : pair->GetObject(1);
            AppendMapPair(child, appended);
        }
        break;
    }

    CCodeObject* trailing[2] = {edge(0, false), edge(1, false)};
    // A side whose single child is unnamed has the same object at both edges; without this step
    // its lines would be listed twice.
    for (int side = 0; side < 2; ++side)
        if (trailing[side] == leading[side])
            trailing[side] = nullptr;
    AppendGapPair(trailing[0], trailing[1]);
}

bool CSameNameSectionMatcher::MatchOne()
{
    if (!RegisterSide(true) || !RegisterSide(false)) {
        Clear();
        return false;
    }
    // Gaps are added only after both sides are registered, so a parent that is given up keeps its
    // children as they were.
    AddGapObjects(0);
    AddGapObjects(1);
    BuildChildList();
    // The map keeps plain pointers that Run reads next, so every pair in it must belong to the
    // parent by now.
    m_owned.clear();
    return true;
}

void CSameNameSectionMatcher::Run()
{
    std::vector<CObjectPair*> pending{m_pPair};
    while (!pending.empty()) {
        CObjectPair* pair = pending.back();
        pending.pop_back();
        CSameNameSectionMatcher sub(m_language, m_mode, m_nameMatch, m_pLeft, m_pRight, pair, m_options);
        // The result can be ignored: after a failure sub's map is empty, so no deeper pair is
        // pushed and the leaf test below decides.
        sub.MatchOne();
        // In key order, as the names are matched.
        std::vector<CObjectPair*> sections;
        for (const auto& [key, made] : sub.m_map)
            if (made->IsSectionPair())
                sections.push_back(made);
        // Pushed in reverse because the stack is read from its end: A, B, C go on as C, B, A, and
        // A is finished with all its sections before B starts.
        for (auto it = sections.rbegin(); it != sections.rend(); ++it)
            pending.push_back(*it);
        if (pair->GetChildCount(false) == 0) {
            for (int side = 0; side < 2; ++side)
                if (CCodeObject* object = pair->GetObject(side))
                    object->ComputeContentHash(side == 0 ? *m_pLeft : *m_pRight);
        }
    }
}
