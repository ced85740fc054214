/*
 * Each request is one message holding folder, a zero byte and file name, with the report and pixel
 * descriptors attached as SCM_RIGHTS. The answer is one TAnswer: zero with one process descriptor
 * attached, or the system's reason with none. Both directions go through SendWithDescriptors and
 * ReceiveWithDescriptors. The receiving side rejects any cut message or stray control data and
 * closes the descriptors that came with it, so a failed exchange leaves none open.
 */
#include "SpiHostRequest.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AwaitReadable.h"
#include "SpiHostProtocol.h"

namespace {

// A request carries the report pipe and the pixel file; an answer one process descriptor.
constexpr size_t kMostDescriptors = 2;

// A nonzero errorNumber means no descriptor came with the message.
struct TAnswer {
    uint32_t errorNumber;  // 0 when the message brings the process descriptor
};

bool SendWithDescriptors(int socket, const void* data, size_t size, const std::vector<int>& descriptors) {
    iovec part{const_cast<void*>(data), size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // The control buffer is sized for kMostDescriptors, so no caller may pass more than two.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)] = {};
    if (!descriptors.empty()) {
        message.msg_control = control;
        // The control space covers only the descriptors actually sent, for example two ints for a
        // request and one for an answer.
        message.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(header), descriptors.data(), sizeof(int) * descriptors.size());
    }
    ssize_t sent = 0;
    do {
        // A window that is gone must not end the server with a signal, nor a server gone the window.
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // Any count short of the whole payload counts as failure.
    return sent == ssize_t(size);
}

// One whole message into bytes and the descriptors it brought (closed on exec); false when the peer
// is gone, or the message was cut or brought other than descriptors (those it brought are closed).
bool ReceiveWithDescriptors(int socket, std::vector<uint8_t>& bytes, std::vector<int>& descriptors) {
    iovec part{bytes.data(), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)] = {};
    message.msg_control = control;
    // There is room for two descriptors; a message bringing more sets MSG_CTRUNC and is refused
    // below.
    message.msg_controllen = sizeof control;
    ssize_t got = 0;
    do {
        // MSG_CMSG_CLOEXEC marks the received descriptors close-on-exec as they arrive.
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    descriptors.clear();
    // A got of 0 means the peer closed its end; MSG_TRUNC or MSG_CTRUNC means the data or control
    // buffer was too small.
    bool whole = got > 0 && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
    for (cmsghdr* header = got > 0 ? CMSG_FIRSTHDR(&message) : nullptr; header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            // With two descriptors, (CMSG_LEN(8) - CMSG_LEN(0)) / 4 gives 2.
            const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const size_t first = descriptors.size();
            descriptors.resize(first + count);
            std::memcpy(descriptors.data() + first, CMSG_DATA(header), sizeof(int) * count);
        } else {
            whole = false;
        }
    }
    if (!whole) {
        for (const int descriptor : descriptors) {
            close(descriptor);
        }
        descriptors.clear();
        return false;
    }
    // The buffer shrinks to what actually arrived; callers check the size.
    bytes.resize(size_t(got));
    return true;
}

void CloseAll(const std::vector<int>& descriptors) {
    for (const int descriptor : descriptors) {
        close(descriptor);
    }
}

}  // namespace

int RequestSpiHostDecode(int control, const std::string& folder, const std::string& fileName, int report,
                         int pixels, std::chrono::milliseconds longest) {
    // The server splits these names at the first zero byte.
    const std::string names = folder + '\0' + fileName;
    // kMaxPayload matches the server's receive buffer, so a longer request is refused here instead
    // of arriving cut.
    if (names.size() > spi_host::kMaxPayload ||
        !SendWithDescriptors(control, names.data(), names.size(), {report, pixels}) ||
        !AwaitReadable(control, longest)) {
        return -1;
    }
    // The buffer is exactly one TAnswer long, so a longer answer sets MSG_TRUNC and is refused.
    std::vector<uint8_t> bytes(sizeof(TAnswer));
    std::vector<int> descriptors;
    if (!ReceiveWithDescriptors(control, bytes, descriptors)) {
        return -1;
    }
    TAnswer answer{};
    if (bytes.size() == sizeof answer) {
        std::memcpy(&answer, bytes.data(), sizeof answer);
    }
    // Any descriptor that came with a failed or malformed answer is closed here.
    if (bytes.size() != sizeof answer || answer.errorNumber != 0 || descriptors.size() != 1) {
        CloseAll(descriptors);
        return -1;
    }
    return descriptors.front();
}

std::optional<TSpiHostRequest> ReceiveSpiHostRequest(int control) {
    // The receive buffer is kMaxPayload long, the most a request may send.
    std::vector<uint8_t> bytes(spi_host::kMaxPayload);
    std::vector<int> descriptors;
    if (!ReceiveWithDescriptors(control, bytes, descriptors)) {
        return std::nullopt;
    }
    const auto separator = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    // Exactly two descriptors and a separator are required; otherwise all that came is closed.
    if (descriptors.size() != 2 || separator == bytes.end()) {
        CloseAll(descriptors);
        return std::nullopt;
    }
    TSpiHostRequest request;
    request.folder.assign(bytes.begin(), separator);
    request.fileName.assign(separator + 1, bytes.end());
    // This order matches the sender's {report, pixels}.
    request.report = descriptors[0];
    request.pixels = descriptors[1];
    return request;
}

bool AnswerSpiHostRequest(int control, int processDescriptor, int errorNumber) {
    // With no process and an errorNumber of 0, EIO is sent, since 0 would read as success; for
    // example (-1, 0) answers EIO.
    const TAnswer answer{processDescriptor >= 0 ? 0 : uint32_t(errorNumber != 0 ? errorNumber : EIO)};
    return SendWithDescriptors(
        control, &answer, sizeof answer,
        processDescriptor >= 0 ? std::vector<int>{processDescriptor} : std::vector<int>{});
}
