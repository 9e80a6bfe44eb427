/*
 * Keeps a section's body range beside the outer range of its base class, with the outer flag
 * choosing between them. The plain getters return positions as stored; GetOuterStart and
 * GetOuterEnd turn them into absolute lines.
 */
#include "parse/CodeDomain.h"

CCodeDomain::CCodeDomain(CPoint start, CPoint end, int depth, TLanguageId language)
    : CCodeObject(COK_NAMED_SECTION, start, end, depth), m_language(language), m_bodyStart(start), m_bodyEnd(end)
{
}

CCodeDomain::~CCodeDomain()
{
    m_pHeader.reset();
}

void CCodeDomain::SetStartPosition(CPoint position, bool outer)
{
    (outer ? m_start : m_bodyStart) = position;
}

void CCodeDomain::SetEndPosition(CPoint position, bool outer)
{
    (outer ? m_end : m_bodyEnd) = position;
}

CPoint CCodeDomain::GetStartPosition(bool outer) const
{
    return outer ? m_start : m_bodyStart;
}

CPoint CCodeDomain::GetEndPosition(bool outer) const
{
    return outer ? m_end : m_bodyEnd;
}

CPoint CCodeDomain::GetOuterStart(bool outer) const
{
    if (outer)
        return CCodeObject::GetOuterStart(true);
    return CPoint(m_bodyStart.x, m_bodyStart.y + GetAbsoluteLine(0));
}

CPoint CCodeDomain::GetOuterEnd(bool outer) const
{
    if (outer)
        return CCodeObject::GetOuterEnd(true);
    return CPoint(m_bodyEnd.x, m_bodyEnd.y + GetAbsoluteLine(0));
}

bool CCodeDomain::IsAtOrBeforeBodyStart(CPoint position) const
{
    const CPoint bodyStart = GetOuterStart(false);
    return position.y < bodyStart.y || (position.y == bodyStart.y && position.x <= bodyStart.x);
}
