/*
 * Serves a global memory block as a byte stream. CreateStreamOnHGlobal wraps the caller's block,
 * or a new one, in a shared record, and each stream holds that record plus its own position. Reads
 * and writes lock the block just for the copy, and growth goes through Resize, which alone changes
 * the logical size. Clones share the record, so one sees the bytes and size another has written,
 * while seeking in one leaves the others where they are.
 */
#include "platform/base/com/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The block and its logical size, shared by a stream and its clones.
struct SharedBlock {
    HGLOBAL block;
    ULONGLONG size;
    bool deleteOnRelease;
    // Runs when the last stream or clone lets go of the record. Without deleteOnRelease the handle
    // outlives the streams and remains the caller's to free.
    ~SharedBlock()
    {
        if (deleteOnRelease)
            GlobalFree(block);
    }
};

class HGlobalStream final : public IStream {
public:
    explicit HGlobalStream(std::shared_ptr<SharedBlock> shared) : m_shared(std::move(shared)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualGUID(riid, __uuidof(IUnknown)) || IsEqualGUID(riid, __uuidof(ISequentialStream)) ||
            IsEqualGUID(riid, __uuidof(IStream))) {
            *ppv = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    // The new count is kept in a local because m_refs no longer exists after the delete.
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        // A position past the end counts as nothing available, which also keeps the unsigned
        // subtraction from wrapping. With size 10 and position 8, a request for 4 yields 2.
        ULONGLONG available = m_position < m_shared->size ? m_shared->size - m_position : 0;
        ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(cb, available));
        if (n) {
            char* data = static_cast<char*>(GlobalLock(m_shared->block));
            if (!data)
                return E_HANDLE;
            std::memcpy(pv, data + m_position, n);
            GlobalUnlock(m_shared->block);
            m_position += n;
        }
        if (pcbRead)
            *pcbRead = n;
        // A short or empty read still succeeds, so a caller finds the end of the stream from the
        // count.
        return S_OK;
    }
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        // Cleared before any check, so every failure below reports zero bytes written.
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (cb == 0)
            return S_OK;
        ULONGLONG end = m_position + cb;
        // Growth comes before the lock because Resize may move the block. With size 10, position 8
        // and 4 bytes to write, end is 12 and the block is resized to 12. If that fails, size and
        // position stay as they were.
        if (end > m_shared->size) {
            HRESULT hr = Resize(end);
            if (FAILED(hr))
                return hr;
        }
        char* data = static_cast<char*>(GlobalLock(m_shared->block));
        if (!data)
            return E_HANDLE;
        std::memcpy(data + m_position, pv, cb);
        GlobalUnlock(m_shared->block);
        m_position = end;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    STDMETHODIMP Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        long long base = 0;
        if (dwOrigin == STREAM_SEEK_SET)
            base = 0;
        else if (dwOrigin == STREAM_SEEK_CUR)
            base = static_cast<long long>(m_position);
        else if (dwOrigin == STREAM_SEEK_END)
            base = static_cast<long long>(m_shared->size);
        else
            return STG_E_INVALIDFUNCTION;
        // Signed arithmetic lets the move go backwards: size 10 with -3 from the end gives 7. A
        // target before the start is refused and the position kept, but one past the end is
        // accepted: Read then returns nothing and Write grows the stream.
        long long target = base + dlibMove.QuadPart;
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        m_position = static_cast<ULONGLONG>(target);
        if (plibNewPosition)
            plibNewPosition->QuadPart = m_position;
        return S_OK;
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER libNewSize) override { return Resize(libNewSize.QuadPart); }
    STDMETHODIMP CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (!pstm)
            return STG_E_INVALIDPOINTER;
        ULONGLONG total = 0;
        ULONGLONG written = 0;
        char chunk[4096];
        // Copies from the current position in pieces and moves it along, so 10000 bytes go as
        // 4096, 4096 and 1808. A request larger than the rest of the stream ends at the first
        // empty read and still succeeds.
        while (total < cb.QuadPart) {
            ULONG want = static_cast<ULONG>(std::min<ULONGLONG>(sizeof(chunk), cb.QuadPart - total));
            ULONG got = 0;
            HRESULT hr = Read(chunk, want, &got);
            if (FAILED(hr))
                return hr;
            if (got == 0)
                break;
            total += got;
            ULONG put = 0;
            hr = pstm->Write(chunk, got, &put);
            written += put;
            if (FAILED(hr))
                return hr;
        }
        if (pcbRead)
            pcbRead->QuadPart = total;
        if (pcbWritten)
            pcbWritten->QuadPart = written;
        return S_OK;
    }
    // Writes go straight into the block, so there is nothing to commit.
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* pstatstg, DWORD) override
    {
        if (!pstatstg)
            return STG_E_INVALIDPOINTER;
        // Zeroing leaves pwcsName null whatever the flag asks, so the caller gets no name to free.
        std::memset(pstatstg, 0, sizeof(*pstatstg));
        pstatstg->type = STGTY_STREAM;
        pstatstg->cbSize.QuadPart = m_shared->size;
        pstatstg->grfMode = STGM_READWRITE;
        return S_OK;
    }
    STDMETHODIMP Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        auto* clone = new (std::nothrow) HGlobalStream(m_shared);
        if (!clone)
            return E_OUTOFMEMORY;
        // The clone starts at this stream's position and moves on its own from there.
        clone->m_position = m_position;
        *ppstm = clone;
        return S_OK;
    }

    HGLOBAL Block() const { return m_shared->block; }

private:
    HRESULT Resize(ULONGLONG size)
    {
        if (size > static_cast<ULONGLONG>(SIZE_MAX))
            return STG_E_MEDIUMFULL;
        // Shrinking changes just the logical size and keeps the memory, so growing again within
        // the block needs no reallocation.
        if (size > GlobalSize(m_shared->block)) {
            if (!GlobalReAlloc(m_shared->block, static_cast<SIZE_T>(size), GMEM_MOVEABLE | GMEM_ZEROINIT))
                return STG_E_MEDIUMFULL;
        }
        m_shared->size = size;
        return S_OK;
    }

    // Starts at 1: that reference belongs to whoever receives the new stream from
    // CreateStreamOnHGlobal or Clone.
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<SharedBlock> m_shared;
    ULONGLONG m_position = 0;
};

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm)
{
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = nullptr;
    bool created = false;
    if (!hGlobal) {
        hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!hGlobal)
            return E_OUTOFMEMORY;
        created = true;
    } else if (GlobalFlags(hGlobal) == GMEM_INVALID_HANDLE) {
        return E_INVALIDARG;
    }
    // A block made here starts with logical size 0; a caller's block counts as full of data up to
    // its GlobalSize.
    std::shared_ptr<SharedBlock> shared(
        new SharedBlock{hGlobal, created ? 0 : GlobalSize(hGlobal), fDeleteOnRelease != 0});
    auto* stream = new (std::nothrow) HGlobalStream(std::move(shared));
    if (!stream)
        return E_OUTOFMEMORY;
    *ppstm = stream;
    return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal)
{
    if (!pstm || !phglobal)
        return E_INVALIDARG;
    // The handle can be read from this class alone, so another IStream implementation is refused.
    // No ownership passes: with deleteOnRelease set, the handle dies with the last stream.
    auto* ours = dynamic_cast<HGlobalStream*>(pstm);
    if (!ours)
        return E_INVALIDARG;
    *phglobal = ours->Block();
    return S_OK;
}
