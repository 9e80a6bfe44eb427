/*
 * Downloads an http or https URL to a file with libcurl, reporting to an optional
 * IBindStatusCallback. The two download entry points check the URL and pick the target, then
 * Download opens an atomic file writer, brackets the work with OnStartBinding and OnStopBinding,
 * and commits or discards the file. Transfer does the network part: curl's header callback decides
 * whether a response is the wanted one, a redirect or a failure, and the write callback stores
 * only the wanted body. Stop requests come from the callback's E_ABORT or from Binding::Abort, and
 * are noticed inside curl's callbacks.
 */
#include "platform/net/UrlDownload.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include <curl/curl.h>

#include "platform/base/CodePage.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"

namespace {

constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kLowSpeedSeconds = 60;

// curl_global_init has to come before other use of easy handles; call_once also makes concurrent
// first downloads wait for it.
void InitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::wstring Wide(const std::string& s)
{
    return dyvex::Utf8ToWide(s);
}

// Owns one URL handle, which may be null if curl_url fails. It is passed by reference, since a
// copy would share the handle and free it a second time.
struct CurlUrl {
    CURLU* h = curl_url();
    ~CurlUrl() { curl_url_cleanup(h); }
    // A missing part and an empty one both come back as an empty string. The text is copied before
    // curl's buffer is freed.
    std::string Get(CURLUPart part) const
    {
        char* out = nullptr;
        if (curl_url_get(h, part, &out, 0) != CURLUE_OK || !out)
            return {};
        std::string s(out);
        curl_free(out);
        return s;
    }
};

// An absolute http or https URL with a host; its parts in *parsed.
bool ParseDownloadUrl(LPCWSTR url, CurlUrl& parsed)
{
    if (!url || !*url || !parsed.h)
        return false;
    // Refuses spaces (0x20), control characters and DEL before curl sees the text.
    for (const wchar_t* p = url; *p; ++p)
        if (*p < 0x21 || *p == 0x7F)
            return false;
    std::string text = dyvex::WideToUtf8(std::wstring(url));
    // With no flags curl does not guess a scheme, so "host/file.zip" fails here.
    if (curl_url_set(parsed.h, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return false;
    std::string scheme = parsed.Get(CURLUPART_SCHEME);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return false;
    return !parsed.Get(CURLUPART_HOST).empty();
}

// The handle given to the callback in OnStartBinding. It is reference counted, so a callback may
// keep it after the download has ended; of the control methods only Abort has an effect, and it
// just sets a flag that Transfer polls.
class Binding final : public IBinding {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IBinding))
            return E_NOINTERFACE;
        *ppv = static_cast<IBinding*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP Abort() override
    {
        m_aborted = true;
        return S_OK;
    }
    STDMETHODIMP Suspend() override { return E_NOTIMPL; }
    STDMETHODIMP Resume() override { return E_NOTIMPL; }
    STDMETHODIMP SetPriority(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBindResult(CLSID*, DWORD*, LPOLESTR*, DWORD*) override { return E_NOTIMPL; }

    bool Aborted() const { return m_aborted; }

private:
    // The first reference belongs to the creator; in Download, ReleaseBinding gives it back.
    std::atomic<ULONG> m_refs{1};
    // Atomic because Abort may come from a thread other than the one running the transfer.
    std::atomic<bool> m_aborted{false};
};

struct ReleaseBinding {
    void operator()(Binding* b) const { b->Release(); }
};

// Progress values are 32 bits wide, so larger sizes stick at the maximum: 5368709120 bytes are
// reported as 4294967295.
ULONG Clamp(std::uint64_t v)
{
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<ULONG>(v);
}

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    std::size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.data(), prefix, n) == 0;
}

std::string Trim(std::string s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// One download: the curl handle, the callback and where the data goes.
class Transfer {
public:
    Transfer(IBindStatusCallback* callback, Binding* binding, dyvex::AtomicFileWriter& out)
        : m_callback(callback), m_binding(binding), m_out(out)
    {
    }

    HRESULT Run(const std::string& url, const std::wstring& resultName);
    const char* ErrorText() const { return m_error[0] ? m_error : nullptr; }

private:
    static size_t OnHeader(char* buffer, size_t size, size_t count, void* self);
    static size_t OnWrite(char* buffer, size_t size, size_t count, void* self);
    static int OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);

    // Reports progress; false once the download is to stop.
    bool Report(ULONG progress, ULONG maximum, ULONG status, const std::wstring& text);
    bool Stopping() const { return m_aborted || m_binding->Aborted(); }
    std::string CurrentUrl() const;
    void HeadersComplete();
    HRESULT ResultOf(CURLcode rc);

    IBindStatusCallback* m_callback;
    Binding* m_binding;
    dyvex::AtomicFileWriter& m_out;
    CURL* m_curl = nullptr;
    // curl writes its message here. The buffer belongs to the Transfer so that it outlives the
    // curl handle and can still be read after Run; an empty one makes ErrorText return null.
    char m_error[CURL_ERROR_SIZE] = {};
    // A plain bool is enough: only Report sets it, on the thread that runs the transfer.
    bool m_aborted = false;
    bool m_begun = false;
    bool m_redirectRefused = false;
    long m_httpFailure = 0;
    DWORD m_writeError = 0;
    int m_redirects = 0;
    std::string m_host;
    std::string m_location;
    std::uint64_t m_announced = 0;
    std::uint64_t m_received = 0;
};

bool Transfer::Report(ULONG progress, ULONG maximum, ULONG status, const std::wstring& text)
{
    // Only E_ABORT stops the download; other results from the callback, failures included, are
    // ignored.
    if (m_callback && m_callback->OnProgress(progress, maximum, status, text.c_str()) == E_ABORT)
        m_aborted = true;
    return !Stopping();
}

std::string Transfer::CurrentUrl() const
{
    char* url = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        return url;
    return {};
}

// Runs at the blank line that ends a header block and sorts the response by status. It records its
// verdict in the members, and OnHeader then turns a refusal into a stopped transfer.
void Transfer::HeadersComplete()
{
    long code = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200)
        return; // an interim response; the real one follows
    if (code >= 300 && code < 400 && code != 304 && !m_location.empty()) {
        CurlUrl target;
        std::string base = CurrentUrl();
        // Setting a relative reference on a handle that already holds a URL resolves it: "c.zip"
        // against a base path "/a/b.zip" gives "/a/c.zip".
        if (curl_url_set(target.h, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
            curl_url_set(target.h, CURLUPART_URL, m_location.c_str(), 0) != CURLUE_OK)
            return; // curl refuses it too, and the result says so
        std::string scheme = target.Get(CURLUPART_SCHEME);
        // Five redirects are counted up from 0 to 5; the sixth finds m_redirects at 5 and is
        // refused.
        if ((scheme != "http" && scheme != "https") || m_redirects >= kMaxRedirects) {
            m_redirectRefused = true;
            return;
        }
        ++m_redirects;
        if (!Report(0, 0, BINDSTATUS_REDIRECTING, Wide(target.Get(CURLUPART_URL))))
            return;
        std::string host = target.Get(CURLUPART_HOST);
        // The lookup is reported again only when the redirect leads to another host.
        if (host != m_host) {
            m_host = host;
            Report(0, 0, BINDSTATUS_FINDINGRESOURCE, Wide(host));
        }
        return;
    }
    if (code >= 400) {
        // Makes OnHeader stop the transfer, so the server's error page does not end up in the
        // file.
        m_httpFailure = code;
        return;
    }
    if (code >= 300)
        return; // a redirect that is not followed: the result reports it
    // From here on OnWrite stores data. The result of Report can be ignored because OnHeader
    // checks Stopping straight afterwards.
    m_begun = true;
    Report(0, Clamp(m_announced), BINDSTATUS_BEGINDOWNLOADDATA, Wide(CurrentUrl()));
}

size_t Transfer::OnHeader(char* buffer, size_t size, size_t count, void* self)
{
    auto* t = static_cast<Transfer*>(self);
    size_t n = size * count;
    std::string line(buffer, n);
    // A status line opens a new header block, so values from an earlier response, such as a
    // redirect's length, must not carry over.
    if (StartsWithNoCase(line, "HTTP/")) {
        t->m_location.clear();
        t->m_announced = 0;
    } else if (StartsWithNoCase(line, "Location:")) {
        t->m_location = Trim(line.substr(9));
    } else if (StartsWithNoCase(line, "Content-Length:")) {
        // Without this header, or with no digits in it, the size stays 0 and is reported as a
        // maximum of 0.
        t->m_announced = std::strtoull(Trim(line.substr(15)).c_str(), nullptr, 10);
    } else if (Trim(line).empty()) {
        t->HeadersComplete();
    }
    // A count other than n stops the transfer.
    return t->Stopping() || t->m_httpFailure || t->m_redirectRefused ? 0 : n;
}

size_t Transfer::OnWrite(char* buffer, size_t size, size_t count, void* self)
{
    auto* t = static_cast<Transfer*>(self);
    size_t n = size * count;
    if (t->Stopping() || t->m_httpFailure)
        return 0;
    if (!t->m_begun)
        return n; // the body of a response that is not the download's
    if (!t->m_out.Write(buffer, n)) {
        // Saved at once, because later calls may overwrite the last error before ResultOf needs
        // it.
        t->m_writeError = GetLastError();
        return 0;
    }
    t->m_received += n;
    if (!t->Report(Clamp(t->m_received), Clamp(t->m_announced), BINDSTATUS_DOWNLOADINGDATA, Wide(t->CurrentUrl())))
        return 0;
    return n;
}

int Transfer::OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Called about once a second even while nothing arrives, so an Abort from another
    // thread is seen on a silent connection too.
    return static_cast<Transfer*>(self)->Stopping() ? 1 : 0;
}

// curl asks here for a socket for each connection it opens, which gives the chance to report the
// numeric address. CURL_SOCKET_BAD makes curl give up on it, and ResultOf then finds the stop flag
// and returns E_ABORT.
curl_socket_t Transfer::OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address)
{
    auto* t = static_cast<Transfer*>(self);
    char host[NI_MAXHOST] = {};
    if (getnameinfo(&address->addr, address->addrlen, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        host[0] = '\0';
    if (!t->Report(0, 0, BINDSTATUS_CONNECTING, Wide(host)))
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

HRESULT Transfer::ResultOf(CURLcode rc)
{
    // Our own verdicts come before curl's code. When a callback stops the transfer curl reports
    // only a generic write or abort error, which would end in the default case and hide the real
    // reason.
    if (Stopping())
        return E_ABORT;
    if (m_httpFailure)
        return m_httpFailure == 404 || m_httpFailure == 410 ? INET_E_RESOURCE_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
    if (m_redirectRefused)
        return INET_E_REDIRECT_FAILED;
    if (m_writeError)
        return HRESULT_FROM_WIN32(m_writeError);
    switch (rc) {
    case CURLE_OK: {
        long code = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
        // A 3xx that was not followed, such as 304 or one without a Location, is a success to
        // curl, but no file came of it.
        if (code >= 300)
            return INET_E_REDIRECT_FAILED;
        return m_begun ? S_OK : INET_E_DOWNLOAD_FAILURE;
    }
    case CURLE_UNSUPPORTED_PROTOCOL: return m_redirects > 0 ? INET_E_REDIRECT_FAILED : INET_E_UNKNOWN_PROTOCOL;
    case CURLE_URL_MALFORMAT: return INET_E_INVALID_URL;
    case CURLE_TOO_MANY_REDIRECTS: return INET_E_REDIRECT_FAILED;
    case CURLE_COULDNT_RESOLVE_HOST: return INET_E_RESOURCE_NOT_FOUND;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return INET_E_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return INET_E_CONNECTION_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return INET_E_SECURITY_PROBLEM;
    default: return INET_E_DOWNLOAD_FAILURE;
    }
}

HRESULT Transfer::Run(const std::string& url, const std::wstring& resultName)
{
    InitCurl();
    m_curl = curl_easy_init();
    if (!m_curl)
        return E_OUTOFMEMORY;
    // m_curl is only borrowed from this owner and is freed when Run returns, so CurrentUrl and
    // ResultOf may be used only until then.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> owner(m_curl, &curl_easy_cleanup);

    CurlUrl parsed;
    curl_url_set(parsed.h, CURLUPART_URL, url.c_str(), 0);
    m_host = parsed.Get(CURLUPART_HOST);

    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    // The same limit that HeadersComplete counts against.
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Fewer than 1 byte per second for 60 seconds ends the transfer as a time-out. There is no
    // limit on the total time, so a slow download that keeps moving may finish.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    // Keeps libcurl from using signals, which would affect the other threads of the process.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, "Dyvex");
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    // curl calls the progress function only when NOPROGRESS is off; without it an Abort on a
    // silent connection would go unnoticed.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnTransferInfo);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
    curl_easy_setopt(m_curl, CURLOPT_OPENSOCKETDATA, this);

    if (!Report(0, 0, BINDSTATUS_FINDINGRESOURCE, Wide(m_host)))
        return E_ABORT;
    HRESULT hr = ResultOf(curl_easy_perform(m_curl));
    if (FAILED(hr))
        return hr;
    std::wstring finalUrl = Wide(CurrentUrl());
    // An E_ABORT from either of these last reports still counts, since Download commits the file
    // only after Run has succeeded.
    if (!Report(Clamp(m_received), Clamp(m_announced), BINDSTATUS_ENDDOWNLOADDATA, finalUrl))
        return E_ABORT;
    if (!Report(Clamp(m_received), Clamp(m_announced), BINDSTATUS_CACHEFILENAMEAVAILABLE, resultName))
        return E_ABORT;
    return S_OK;
}

// Creates the folder with mode 0700 when it is missing; an existing one is kept as it is.
bool EnsureFolder(const CString& path)
{
    std::string native = dyvex::PathToNative(path);
    // mkdir creates one level only, so the parent must exist. errno is looked at only after a
    // failure.
    if (::mkdir(native.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    SetLastErrorFromErrno();
    return false;
}

// Mixes in one byte at a time, xor before multiply, with the product wrapping at 64 bits. It
// serves to tell file names apart and is not a cryptographic hash.
std::uint64_t Fnv1a(const std::string& s)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// "<16 hex digits of the URL's hash>-<last path segment>", from safe characters only.
std::wstring CacheNameFor(const CurlUrl& parsed, const std::string& url)
{
    // The path excludes the query, but the hash covers the whole URL, so "?v=1" and "?v=2" get
    // different files while a repeated URL gets the same one.
    std::string path = parsed.Get(CURLUPART_PATH);
    std::size_t slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    std::wstring name;
    for (char c : last) {
        if (name.size() >= 64)
            break;
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
        // The path is still percent-encoded, so "a%20b.zip" becomes "a_20b.zip". With the
        // 64-character cap a full name has at most 16 + 1 + 64 = 81 characters.
        name += safe ? static_cast<wchar_t>(c) : L'_';
    }
    while (!name.empty() && name.front() == L'.')
        name.erase(0, 1);
    // Reached when the path ends in a slash or its last segment consists only of dots.
    if (name.empty())
        name = L"download";
    // Sixteen digits and the terminator.
    wchar_t hash[17];
    std::swprintf(hash, 17, L"%016llx", static_cast<unsigned long long>(Fnv1a(url)));
    return std::wstring(hash) + L"-" + name;
}

HRESULT Download(LPCWSTR szURL, const CString& target, const std::wstring& resultName, IBindStatusCallback* callback)
{
    std::string url = dyvex::WideToUtf8(std::wstring(szURL));
    std::unique_ptr<Binding, ReleaseBinding> binding(new Binding);
    dyvex::AtomicFileWriter out;

    HRESULT hr = S_OK;
    const char* errorText = nullptr;
    // Declared out here because errorText points into the Transfer and is read after the block
    // that creates it. It comes after out and binding, so it is destroyed before them.
    std::unique_ptr<Transfer> transfer;
    if (callback) {
        HRESULT start = callback->OnStartBinding(0, binding.get());
        // A refusal by the callback skips opening the file and the transfer, yet OnStopBinding
        // below is still called, with E_ABORT.
        if (FAILED(start))
            hr = E_ABORT;
    }
    if (SUCCEEDED(hr) && !out.Open(target))
        hr = HRESULT_FROM_WIN32(GetLastError());
    if (SUCCEEDED(hr)) {
        transfer = std::make_unique<Transfer>(callback, binding.get(), out);
        hr = transfer->Run(url, resultName);
        if (FAILED(hr))
            errorText = transfer->ErrorText();
    }
    if (SUCCEEDED(hr) && !out.Commit())
        hr = HRESULT_FROM_WIN32(GetLastError());
    if (FAILED(hr))
        out.Abort();
    if (callback) {
        std::wstring error = errorText ? dyvex::Utf8ToWide(std::string(errorText)) : std::wstring();
        callback->OnStopBinding(hr, errorText ? error.c_str() : nullptr);
    }
    return hr;
}

} // namespace

static CString CacheHome()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative value is ignored, as the XDG base directory rules ask.
    if (xdg && xdg[0] == '/')
        return dyvex::PathFromNative(xdg);
    return dyvex::JoinPath(dyvex::GetHomeFolder(), L".cache");
}

namespace dyvex {

CString GetDownloadCacheFolder()
{
    // Ends in a slash because the caller appends the file name directly. Nothing is created here.
    return JoinPath(JoinPath(CacheHome(), L"dyvex"), L"download") + L"/";
}

} // namespace dyvex

HRESULT IsValidURL(LPBC, LPCWSTR szURL, DWORD)
{
    if (!szURL)
        return E_INVALIDARG;
    CurlUrl parsed;
    // S_FALSE passes SUCCEEDED, so callers have to compare with S_OK.
    return ParseDownloadUrl(szURL, parsed) ? S_OK : S_FALSE;
}

HRESULT URLDownloadToFileW(LPUNKNOWN, LPCWSTR szURL, LPCWSTR szFileName, DWORD, IBindStatusCallback* lpfnCB)
{
    if (!szURL || !szFileName || !*szFileName)
        return E_INVALIDARG;
    CurlUrl parsed;
    if (!ParseDownloadUrl(szURL, parsed))
        return INET_E_INVALID_URL;
    return Download(szURL, CString(szFileName), szFileName, lpfnCB);
}

HRESULT URLDownloadToCacheFileW(LPUNKNOWN, LPCWSTR szURL, LPWSTR szFileName, DWORD cchFileName, DWORD,
                                IBindStatusCallback* pBSC)
{
    if (!szURL || !szFileName || cchFileName == 0)
        return E_INVALIDARG;
    // Past this point a failure leaves the caller with an empty string, not with old contents.
    szFileName[0] = L'\0';
    CurlUrl parsed;
    if (!ParseDownloadUrl(szURL, parsed))
        return INET_E_INVALID_URL;
    CString folder = dyvex::GetDownloadCacheFolder();
    std::wstring path = std::wstring(folder.GetString()) +
                        CacheNameFor(parsed, dyvex::WideToUtf8(std::wstring(szURL)));
    // Checked before any network traffic. The count includes the terminator, so a path of 100
    // characters needs room for 101.
    if (path.size() + 1 > cchFileName)
        return E_OUTOFMEMORY;

    // The cache home may be shared with other programs; only our own folders in it
    // must be private.
    CString cacheHome = CacheHome();
    CString ours = dyvex::JoinPath(cacheHome, L"dyvex");
    // Parents come before children, and the first failure stops the chain with its cause still in
    // the last error.
    if (!EnsureFolder(cacheHome) || !dyvex::EnsurePrivateDirectory(ours) ||
        !dyvex::EnsurePrivateDirectory(dyvex::JoinPath(ours, L"download")))
        return HRESULT_FROM_WIN32(GetLastError());

    HRESULT hr = Download(szURL, CString(path.c_str()), path, pBSC);
    if (SUCCEEDED(hr))
        std::wmemcpy(szFileName, path.c_str(), path.size() + 1);
    return hr;
}
