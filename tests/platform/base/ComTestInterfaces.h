// The interfaces and class of the test plug-in (ComTestPlugin.cpp), shared with the
// tests that load it.
#pragma once

#include "platform/base/com/Bstr.h"
#include "platform/base/com/Unknown.h"

struct ITestGreeter : public IUnknown {
    STDMETHOD(Greet)(LPCOLESTR name, BSTR* greeting) = 0;
};
DYVEX_DECLARE_UUID(ITestGreeter, "{6B1F3C2A-5D47-4E0B-9A61-2C8D7F4E1A01}");

struct ITestCounter : public IUnknown {
    STDMETHOD(Next)(LONG* value) = 0;
};
DYVEX_DECLARE_UUID(ITestCounter, "{6B1F3C2A-5D47-4E0B-9A61-2C8D7F4E1A02}");

DEFINE_GUID(CLSID_TestGreeter, 0x6B1F3C2A, 0x5D47, 0x4E0B, 0x9A, 0x61, 0x2C, 0x8D, 0x7F, 0x4E, 0x1A, 0x10);
