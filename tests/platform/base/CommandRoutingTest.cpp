// The command route of views, documents, templates, frames and the application, and
// the update pass that decides whether a menu or accelerator command may run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/CmdTarget.h"
#include "platform/base/CmdUI.h"
#include "platform/base/MessageMap.h"

namespace {

// Shared by all the fakes and tests here: handlers append to it, so it must be cleared before each
// route that is to be checked.
std::vector<std::string> g_log;

// An empty log gives an empty string, which the tests read as "no command handler ran"; entries
// "ex:300" and "next:300" give "ex:300 next:300".
std::string JoinLog()
{
    std::string joined;
    for (const std::string& entry : g_log)
        joined += (joined.empty() ? "" : " ") + entry;
    return joined;
}

// Each fake records its name when one of its command handlers runs.
class FakeTarget : public CCmdTarget {
public:
    explicit FakeTarget(const char* name) : m_name(name) {}
    // Logs the name of the object the route reached, so one shared handler can tell apart two
    // objects that both have an entry for the same id.
    void Record(UINT) { g_log.push_back(m_name); }
    void Enable(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    void Disable(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // Leaves the decision to a later object on the route. For id 113 the template answers this
    // way, and the main frame then disables the command.
    void PassOn(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }
    // Sets check and text besides the enabled state, so a test can see that all three arrive in
    // the recorded state.
    void EnableWithState(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(1);
        pCmdUI->SetText(L"Twelve");
    }

protected:
    std::string m_name;
};

class FakeApp : public FakeTarget {
public:
    FakeApp() : FakeTarget("app") {}
    DECLARE_MESSAGE_MAP()
};

class FakeTemplate : public FakeTarget {
public:
    FakeTemplate() : FakeTarget("template") {}
    DECLARE_MESSAGE_MAP()
};

class FakeDocument : public FakeTarget {
public:
    FakeDocument() : FakeTarget("document") {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // The document passes itself and its neighbour to the routing function; the order between
        // the two is decided there, and the tests pin it down.
        return dyvex::RouteDocumentCmdMsg(this, m_pTemplate, nID, nCode, pExtra, pHandlerInfo);
    }
    // Not owned, and null until Chain links it.
    CCmdTarget* m_pTemplate = nullptr;
    DECLARE_MESSAGE_MAP()
};

class FakeView : public FakeTarget {
public:
    FakeView() : FakeTarget("view") {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        return dyvex::RouteViewCmdMsg(this, m_pDocument, nID, nCode, pExtra, pHandlerInfo);
    }
    CCmdTarget* m_pDocument = nullptr;
    DECLARE_MESSAGE_MAP()
};

class FakeChildFrame : public FakeTarget {
public:
    FakeChildFrame() : FakeTarget("child") {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // The application is handed over on every call, yet it gets its turn only when the child
        // frame is not being called from within the main frame's route. Id 109 depends on this: if
        // the child went on to the application, "app" would run before "main".
        return dyvex::RouteFrameCmdMsg(this, m_pActiveView, m_pApp, nID, nCode, pExtra, pHandlerInfo);
    }
    // A handler that starts a route of its own: that route is not "inside" the main
    // frame's, so it reaches the application.
    void RouteAppCommand() { OnCmdMsg(105, CN_COMMAND, nullptr, nullptr); }
    CCmdTarget* m_pActiveView = nullptr;
    CCmdTarget* m_pApp = nullptr;
    DECLARE_MESSAGE_MAP()
};

class FakeMainFrame : public FakeTarget {
public:
    FakeMainFrame() : FakeTarget("main") {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        return dyvex::RouteMDIFrameCmdMsg(this, m_pActiveChild, m_pApp, nID, nCode, pExtra, pHandlerInfo);
    }
    CCmdTarget* m_pActiveChild = nullptr;
    CCmdTarget* m_pApp = nullptr;
    DECLARE_MESSAGE_MAP()
};

// A range of one id. The range form is used because it passes the id to the handler, which matches
// the UINT parameter of Record.
#define RECORD(id) ON_COMMAND_RANGE(id, id, &FakeTarget::Record)

// Some ids stand in more than one map on purpose: 106 here and in the application, 107 in document
// and main frame, 108 in both frames, 109 in main frame and application. Each pair checks which of
// the two objects comes first.
BEGIN_MESSAGE_MAP(FakeView, FakeTarget)
    RECORD(100)
    RECORD(106)
    ON_UPDATE_COMMAND_UI(111, &FakeTarget::Disable)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(FakeDocument, FakeTarget)
    RECORD(101)
    RECORD(107)
    RECORD(112)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(FakeTemplate, FakeTarget)
    RECORD(102)
    ON_UPDATE_COMMAND_UI(113, &FakeTarget::PassOn)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(FakeChildFrame, FakeTarget)
    RECORD(103)
    RECORD(108)
    ON_COMMAND(120, &FakeChildFrame::RouteAppCommand)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(FakeMainFrame, FakeTarget)
    RECORD(104)
    RECORD(107)
    RECORD(108)
    RECORD(109)
    ON_UPDATE_COMMAND_UI(112, &FakeTarget::EnableWithState)
    ON_UPDATE_COMMAND_UI(113, &FakeTarget::Disable)
    ON_UPDATE_COMMAND_UI(114, &FakeTarget::Enable)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(FakeApp, FakeTarget)
    RECORD(105)
    RECORD(106)
    RECORD(109)
    RECORD(111)
    RECORD(113)
END_MESSAGE_MAP()

struct Chain {
    // The constructor stores pointers from one member to another, so a copied Chain would still
    // route through the objects of the first one.
    FakeApp app;
    FakeTemplate docTemplate;
    FakeDocument document;
    FakeView view;
    FakeChildFrame child;
    FakeMainFrame main;

    Chain()
    {
        document.m_pTemplate = &docTemplate;
        view.m_pDocument = &document;
        child.m_pActiveView = &view;
        child.m_pApp = &app;
        main.m_pActiveChild = &child;
        main.m_pApp = &app;
    }
};

// What a menu or accelerator WM_COMMAND does: an update pass first, and the command
// runs only when enabled.
std::string RunMenuCommand(CCmdTarget* pRoot, UINT nID)
{
    // Clearing here lets one Chain serve many commands, and makes the emptiness check after the
    // update pass meaningful.
    g_log.clear();
    // Called without a third argument, this reports a command that has neither an update handler
    // nor a command handler as disabled, as id 110 shows.
    bool enabled = dyvex::IsCommandEnabled(pRoot, nID);
    // The pass has to find out whether a command handler exists, and must do so without calling
    // it.
    EXPECT_TRUE(g_log.empty()) << "the update pass ran a command handler";
    if (!enabled)
        return "(disabled)";
    // With no handler info the route runs the handler; with one, it only reports which handler it
    // found.
    pRoot->OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
    return JoinLog();
}

struct RouteCase {
    UINT nID;
    const char* handlers;  // where the map entries are, for the reader
    const char* expected;  // who ran, or "(disabled)"
};

TEST(CommandRouting, MDIFrameRoutesThroughActiveChildThenItselfThenApplication)
{
    // The update and the command are routed separately, each from the root. For 112 the document
    // has only a command entry, so the update travels on to the main frame, which enables it; the
    // command then stops at the document. For 114 the update handler enables an id nobody handles,
    // so the result is an empty log and not "(disabled)".
    const RouteCase cases[] = {
        {100, "view", "view"},
        {101, "document", "document"},
        {102, "template", "template"},
        {103, "child frame", "child"},
        {104, "main frame", "main"},
        {105, "application", "app"},
        {106, "view, application", "view"},
        {107, "document, main frame", "document"},
        {108, "child frame, main frame", "child"},
        {109, "main frame, application", "main"},
        {110, "nobody", "(disabled)"},
        {111, "application; the view's update handler disables", "(disabled)"},
        {112, "document; the main frame's update handler enables", "document"},
        {113, "application; the template's update passes on, the main frame's disables", "(disabled)"},
        {114, "no command handler; the main frame's update handler enables", ""},
    };
    Chain chain;
    for (const RouteCase& c : cases)
        EXPECT_EQ(RunMenuCommand(&chain.main, c.nID), c.expected) << c.nID << " handled by " << c.handlers;
}

TEST(CommandRouting, FrameOutsideAnotherFrameRoutesToTheApplication)
{
    Chain chain;
    // With the child as root there is no enclosing frame, so its route does go on to the
    // application.
    EXPECT_EQ(RunMenuCommand(&chain.child, 105), "app");
    EXPECT_EQ(RunMenuCommand(&chain.child, 109), "app");  // the main frame is not on a child's route
    // Only the main frame handles 104, and nothing on the child's route leads up to it.
    EXPECT_EQ(RunMenuCommand(&chain.child, 104), "(disabled)");
}

TEST(CommandRouting, HandlerStartsARouteOfItsOwn)
{
    Chain chain;
    g_log.clear();
    // The main frame's route reaches the child, whose handler for 120 starts a new route for 105.
    // View, document, template and child have no entry for it, so "app" in the log proves that the
    // nested route was treated as an outermost one.
    EXPECT_TRUE(chain.main.OnCmdMsg(120, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(JoinLog(), "app");
}

TEST(CommandRouting, HandlerInfoNamesTheTargetWithoutCalling)
{
    Chain chain;
    g_log.clear();
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    // 107 is handled by both document and main frame; the info must name the document, which comes
    // first on the route.
    ASSERT_TRUE(chain.main.OnCmdMsg(107, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &chain.document);
    EXPECT_NE(info.pEntry, nullptr);
    // Passing the info turned the call into a query, so no handler may have run.
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(chain.main.OnCmdMsg(110, CN_COMMAND, nullptr, &info));
}

TEST(CommandRouting, UpdatePassRecordsTheState)
{
    Chain chain;
    dyvex::RecordingCmdUI state;
    // The id must be set before DoUpdate, since it selects the handler that the route looks for.
    state.m_nID = 112;
    // TRUE asks for "disable if no handler". It has no effect on the outcome here, because the
    // document handles 112 and the main frame's update handler enables it.
    EXPECT_TRUE(state.DoUpdate(&chain.main, TRUE));
    EXPECT_TRUE(state.m_bEnabled);
    EXPECT_EQ(state.m_nCheck, 1);
    EXPECT_EQ(state.m_strText, CString(L"Twelve"));

    // No update handler: without "disable if no handler" the state is left alone.
    dyvex::RecordingCmdUI untouched;
    untouched.m_nID = 110;
    EXPECT_FALSE(untouched.DoUpdate(&chain.main, FALSE));
    EXPECT_FALSE(untouched.m_bEnableChanged);
    // The same id 110 that the menu test finds disabled counts as enabled once "disable if no
    // handler" is off.
    EXPECT_TRUE(dyvex::IsCommandEnabled(&chain.main, 110, FALSE));
    // Id 0 is not a command and is reported as disabled.
    EXPECT_FALSE(dyvex::IsCommandEnabled(&chain.main, 0));
}

// ---- _EX and range entries -------------------------------------------------------

class ExBase : public CCmdTarget {
public:
    // Must not show up in any expected log: the derived class has its own entry for 300, and that
    // one hides this even when it declines.
    void OnBase300() { g_log.push_back("base:300"); }
    DECLARE_MESSAGE_MAP()
};

class ExTarget : public ExBase {
public:
    // The result decides the route: TRUE ends it, FALSE sends the command on to the next object.
    BOOL OnEx(UINT nID)
    {
        g_log.push_back("ex:" + std::to_string(nID));
        return m_bTake;
    }
    // Decides by the id, taking even ones and declining odd ones, so 312 stops here and 313 goes
    // on.
    BOOL OnExRange(UINT nID)
    {
        g_log.push_back("exrange:" + std::to_string(nID));
        return nID % 2 == 0;
    }
    void OnRange(UINT nID) { g_log.push_back("range:" + std::to_string(nID)); }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        return dyvex::RouteViewCmdMsg(this, m_pNext, nID, nCode, pExtra, pHandlerInfo);
    }
    BOOL m_bTake = TRUE;
    CCmdTarget* m_pNext = nullptr;
    DECLARE_MESSAGE_MAP()
};

// Covers all of 300 to 399, so whatever ExTarget lets through leaves a visible "next:" entry.
class ExNext : public CCmdTarget {
public:
    void OnAny(UINT nID) { g_log.push_back("next:" + std::to_string(nID)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ExBase, CCmdTarget)
    ON_COMMAND(300, &ExBase::OnBase300)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(ExTarget, ExBase)
    ON_COMMAND_EX(300, &ExTarget::OnEx)
    ON_COMMAND_EX_RANGE(310, 319, &ExTarget::OnExRange)
    ON_COMMAND_RANGE(320, 329, &ExTarget::OnRange)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(ExNext, CCmdTarget)
    ON_COMMAND_RANGE(300, 399, &ExNext::OnAny)
END_MESSAGE_MAP()

TEST(CommandRouting, ExHandlersDecideWhetherTheRouteGoesOn)
{
    struct Case {
        UINT nID;
        BOOL bTake;
        const char* expected;
    };
    // 320 and 329 show that both ends of a range belong to it; 309 and 330 lie one outside the
    // ranges and fall through to the next object.
    const Case cases[] = {
        {300, TRUE, "ex:300"},
        // Declining goes on to the next object on the route, not to the base class's
        // entry for the same id.
        {300, FALSE, "ex:300 next:300"},
        {312, TRUE, "exrange:312"},
        {313, TRUE, "exrange:313 next:313"},
        {320, TRUE, "range:320"},
        {329, TRUE, "range:329"},
        {330, TRUE, "next:330"},
        {309, TRUE, "next:309"},
    };
    ExNext next;
    ExTarget target;
    target.m_pNext = &next;
    for (const Case& c : cases) {
        // Matters only for id 300, as the other handlers do not look at it.
        target.m_bTake = c.bTake;
        g_log.clear();
        target.OnCmdMsg(c.nID, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(JoinLog(), c.expected) << c.nID;
    }
}

}  // namespace
