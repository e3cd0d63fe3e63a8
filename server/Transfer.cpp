// Uploads, published images, downloads and attachments saved as files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/base/FileIO.h"
#include "platform/base/Paths.h"
#include "server/KestroServer.h"
#include "server/ServerWait.h"
#include "server/SessionText.h"

using session_text::FormValue;
using session_text::SecureFor443;

namespace {

// The long local date-and-time form of a file's modification time, such as
// "Tuesday, March 14, 2006 10:20:30".
std::string LongLocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[128];
    // strftime returns 0 when the text does not fit, and the buffer's contents are then
    // unspecified, so an empty text is returned instead.
    if (std::strftime(text, sizeof text, "%A, %B %d, %Y %H:%M:%S", &local) == 0) return {};
    return text;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. A call
// interrupted by a signal is repeated; another error gives false, possibly after part of the data
// was written.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Returns 0 for an accepted upload and -1 otherwise. A caller that passes `query` supplies the
// complete query, session included, as PublishFile does; remoteName and dirMap are then not used.
// Without it the query is built here, logging on first if the host has no session.
int CKestroServer::UploadFile(const std::string& localPath, const std::string& remoteName, const char* hostArg,
                              const char* dirMap, const char* query, int) {
    const std::string host = hostArg && *hostArg ? std::string(hostArg) : m_dataHost;
    if (host.empty() || m_sessionEnded) return -1;
    struct stat st {};
    if (::stat(localPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(localPath.c_str(), R_OK) != 0)
        return -1;  // nothing is sent
    std::string q;
    if (query) {
        q = query;
    } else {
        std::string session;
        if (!GetSession(host, &session)) {
            std::string message;
            // A failed logon does not end the upload: the request goes out with an empty session
            // and the server's answer decides.
            if (LogonHost(host, m_user, m_password, &session, &message) == 1)
                SetSession(host, session);
            else
                session.clear();
        }
        q = "datafile=" + FormValue(remoteName) + "&dir_map=" + FormValue(dirMap ? dirMap : "public_user") +
            "&session=" + FormValue(session);
    }
    pv::net::HttpOptions o;
    o.timeoutMs = TimeoutMs();
    o.headers = {"User-Agent: Palvenor Build 1397", "Content-type: application/octet-stream",
                 "Last-Modified: " + LongLocalTime(st.st_mtime)};
    o.waiting = m_waitHook;
    const pv::net::HttpResult r = SendWatched(*this, host, o, [&](const pv::net::HttpOptions& options) {
        return m_http->PutFile(SecureFor443(HostUrl(host) + "/upload?" + q), localPath, options);
    });
    NoteResult(host, r);
    // Dropping the session makes the next call log on afresh. A local file error says nothing
    // about the session, so that one is kept.
    if (r.status > 12000 && r.status != pv::net::kErrorLocalFile) ClearSession(host);
    // Only a status that was read and is below 300 is an accepted upload.
    return pv::net::IsHttpFailure(r.status) ? -1 : 0;
}

// Uploads through UploadFile to the snapshot host when one is set, else to the data host. The
// settings hook runs first because it may change the host and the other snapshot fields read
// below.
int CKestroServer::PublishFile(const std::string& localPath, const std::string& remoteName, std::string* url) {
    if (m_readSnapshotSettings) m_readSnapshotSettings(*this);
    const bool imageHost = !m_snapshotHost.empty();
    const std::string host = imageHost ? m_snapshotHost : m_dataHost;
    std::string session;
    if (!GetSession(host, &session)) {
        std::string message;
        if (LogonHost(host, m_user, m_password, &session, &message) == 1) {
            SetSession(host, session);
            if (imageHost) m_snapshotSession = session;
        } else if (imageHost) {
            // Only a separate snapshot host makes a failed logon final, with a message to the
            // user; on the data host the upload is still tried with an empty session.
            m_prompt->ShowMessage(message.empty() ? "Unable to Logon to Server " + host : message);
            return -1;
        } else {
            session.clear();
        }
    }
    std::string q = "datafile=" + FormValue(remoteName) + "&dir_map=public_user&thumbs=true&session=" + FormValue(session);
    if (!m_snapshotFolder.empty()) q += "&folder=" + FormValue(m_snapshotFolder);
    if (m_snapshotHistory) q += "&serialize=true";
    if (m_snapshotMaxFiles > 0) q += "&max_files=" + std::to_string(m_snapshotMaxFiles);
    if (m_snapshotRefreshRate > 0) q += "&refresh_rate=" + std::to_string(m_snapshotRefreshRate);
    // The address is filled in before the upload, so a caller must check the return value before
    // using it. The workstation number is padded to six digits: 1234 gives the folder "001234".
    if (url) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "%06d", static_cast<int>(m_workstationId));
        *url = HostUrl(host) + "/" + folder + "/" +
               (m_snapshotFolder.empty() ? remoteName : m_snapshotFolder + "/" + remoteName);
    }
    // The finished query is handed over, so UploadFile does not look up a session or log on again.
    return UploadFile(localPath, remoteName, host.c_str(), nullptr, q.c_str());
}

int CKestroServer::DownloadFile(const std::string& localPath, std::string remotePath, std::time_t fileTime,
                                IDownloadProgress* progress, long long expectedSize) {
    if (localPath.empty() || m_dataHost.empty() || m_sessionEnded) return -1;
    std::replace(remotePath.begin(), remotePath.end(), '\\', '/');
    const std::string url = SecureFor443(HostUrl(m_dataHost) + remotePath);

    // The body goes to a temporary file beside the target; only a complete
    // transfer replaces the target.
    const std::string folder(pv::FolderPart(localPath));
    // The temporary file shares the target's folder, and so normally its file system, because
    // rename cannot move a file across file systems.
    std::string temp = folder + ".pvdl-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return -1;
    // mkstemp creates the file readable by its owner only. The mode of an existing target is
    // carried over; a new file gets the usual default, for example 0644 under a umask of 022.
    struct stat old {};
    if (::stat(localPath.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    long long received = 0;
    bool stopped = false;
    // Runs for each piece of the body as it arrives. Returning false breaks off the transfer, and
    // `stopped` records that it was ended here, by a write error or the cancel button.
    const pv::net::BodySink sink = [&](const char* data, size_t size) {
        if (!WriteAll(fd, data, size)) {
            stopped = true;
            return false;
        }
        received += static_cast<long long>(size);
        if (progress) {
            if (progress->CheckCancelButton()) {
                stopped = true;
                return false;
            }
            // The count is kept in the progress object and not reset here, so one object can run
            // across several downloads. With a total of 200, 50 bytes received show as 25; the
            // position is capped at 100.
            progress->m_received += static_cast<std::int64_t>(size);
            if (progress->m_total > 0)
                progress->SetPos(static_cast<int>(std::min<std::int64_t>(100, progress->m_received * 100 / progress->m_total)));
        }
        return true;
    };
    const pv::net::HttpResult r = SendWatched(*this, url, Options(true), [&](const pv::net::HttpOptions& o) {
        return m_http->GetToSink(url, o, sink);
    });
    NoteResult(url, r);
    // A negative expectedSize means the size is not known and is not checked.
    bool ok = !pv::net::IsHttpFailure(r.status) && !stopped && (expectedSize < 0 || received == expectedSize);
    // The data is flushed to disk before the rename, so that a crash does not leave the target's
    // name on a file whose contents were never written.
    if (ok) ok = ::fsync(fd) == 0;
    // close stands first in the expression so that it runs even when the transfer has already
    // failed.
    ok = (::close(fd) == 0) && ok;
    // rename replaces the target in one step. On a failure up to here the temporary file is
    // removed and an earlier target stays as it was.
    if (!ok || ::rename(temp.c_str(), localPath.c_str()) != 0) {
        ::unlink(temp.c_str());
        return -1;
    }
    // A fileTime of 0 or less leaves the time of the download on the file.
    if (fileTime > 0) {
        const struct timespec times[2] = {{fileTime, 0}, {fileTime, 0}};
        if (::utimensat(AT_FDCWD, localPath.c_str(), times, 0) != 0) return -1;
    }
    return 0;
}

// Returns 1 when the file was saved, 0 when there is no usable target name or no data, and -1 when
// the folder or file could not be written. *path is set only on success.
int CKestroServer::SaveAttachment(const std::string& call, int kind, const std::string& folder,
                                  const std::string& title, std::string* path) {
    const std::string target = pv::JoinSafe(folder, title);
    if (target.empty()) return 0;
    int size = 0;
    const std::vector<char> data = LoadAttachment(call, 0, &size, kind);
    if (data.empty()) return 0;
    // The folder is made only once data has arrived, so an empty attachment leaves no new folder
    // behind.
    if (!folder.empty() && !pv::MakeDirs(folder)) return -1;
    if (!pv::SaveFileAtomic(target, std::string_view(data.data(), static_cast<size_t>(size)))) return -1;
    if (path) *path = target;
    return 1;
}
