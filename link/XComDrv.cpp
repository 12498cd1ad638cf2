// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/XComDrv.h"

// termios2 (any line speed) comes from the kernel headers, which cannot be
// mixed with <termios.h>; everything here talks to the driver through ioctl.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// Opens a serial device, sets up its line through ioctl and moves bytes both ways, calling the
// owner's handlers as it goes. Setters store the wanted values and, on an open port, apply them at
// once; OpenDevice applies them all. While the port is open, an event thread polls the descriptor
// and reports fresh input through DispatchEvents, which runs the handlers directly or through a
// dispatcher. SendData and ReadData work on the caller's thread, and ReadData counts its bytes in
// bytesRead_ so that the event thread can recognise new arrivals. Closing must end that thread
// before the descriptor goes.
std::atomic<TCommDispatcher*> gDefaultDispatcher{nullptr};

bool GetLine(int fd, termios2& t) {
    // A closed port has descriptor -1 and fails here, which makes the getters fall back on their
    // stored values.
    return fd >= 0 && ioctl(fd, TCGETS2, &t) == 0;
}

// Rates with a constant of their own are set by it, so that programs reading
// the line with plain termios see them; any other rate goes as BOTHER.
tcflag_t SpeedCode(std::uint32_t speed) {
    static constexpr struct {
        std::uint32_t rate;
        tcflag_t code;
    } codes[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                 {150, B150},       {200, B200},       {300, B300},       {600, B600},
                 {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                 {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                 {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto& c : codes)
        if (c.rate == speed)
            return c.code;
    return BOTHER;
}

std::uint32_t Elapsed(std::uint32_t start) {
    // Unsigned subtraction stays right when the clock wraps: start 4294967290 and now 4 give 10.
    return MsClock() - start;
}

// Waits until the descriptor is ready for `events` or `ms` pass.
void WaitReady(int fd, short events, std::uint32_t ms) {
    pollfd p{fd, events, 0};
    // The cap keeps the cast within int, where a negative value would mean waiting for ever.
    // Waking early does no harm, because the callers check the queue and the time again.
    poll(&p, 1, static_cast<int>(std::min<std::uint32_t>(ms, 1000)));
}

}  // namespace

std::uint32_t MsClock() {
    using namespace std::chrono;
    // The steady clock keeps timeouts unaffected by changes of the system time. Cut to 32 bits,
    // the value wraps after about 49 days, so compare times through Elapsed.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

EDeviceError SystemDeviceError(int code, const char* message, int err) {
    char buf[256];
    // This GNU form of strerror_r returns the text, which need not lie in buf, so the result must
    // be used.
    const char* text = strerror_r(err, buf, sizeof buf);
    return EDeviceError(
        code, std::string(message) + " (system error " + std::to_string(err) + ": " + text + ")",
        err);
}

// ---------------------------------------------------------------------------
// Event thread: waits on the device and on an eventfd that stops it.

class TCommEventThread {
  public:
    // The stop descriptor must exist before the thread starts, since Execute reads it. The port's
    // fd_ must be set by then too, because Execute copies it once.
    explicit TCommEventThread(TCustomComm& port) : port_(port) {
        stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        thread_ = std::thread([this] { Execute(); });
    }
    // Wakes the poll through the eventfd and then waits for Execute to end, including a handler
    // still running on that thread. It must therefore not be called from the event thread, which
    // cannot join itself.
    ~TCommEventThread() {
        std::uint64_t one = 1;
        if (stopFd_ >= 0 && write(stopFd_, &one, sizeof one) < 0) {
            // the eventfd cannot be full with one write; nothing to do
        }
        std::this_thread::yield();
        thread_.join();
        if (stopFd_ >= 0)
            close(stopFd_);
    }
    TCommEventThread(const TCommEventThread&) = delete;
    TCommEventThread& operator=(const TCommEventThread&) = delete;

  private:
    void Execute() {
        // Without the eventfd nothing could wake the thread for closing, so it ends at once and
        // reports no input.
        if (stopFd_ < 0)
            return;
        const int fd = port_.fd_;
        int lastCount = 0;
        std::uint64_t lastRead = 0;
        bool pending = false;  // unread bytes already reported
        for (;;) {
            // A tty stays readable while bytes wait unread; then only a grown
            // count is news, so look again shortly instead of spinning.
            pollfd fds[2] = {{stopFd_, POLLIN, 0},
                             {fd, static_cast<short>(pending ? 0 : POLLIN), 0}};
            // With unread bytes pending, the wait ends after 10 ms to compare counts; otherwise it
            // lasts until input or the stop signal. Hang-ups and errors are reported even when no
            // events are asked for.
            int r = poll(fds, 2, pending ? 10 : -1);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[0].revents != 0)
                break;
            // A hang-up is reported to the owner by its next read or query.
            if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
                break;
            // The queue count alone cannot tell a read and a new arrival of
            // the same size apart: add back what the owner has read since.
            const std::uint64_t readNow = port_.bytesRead_.load();
            int count = 0;
            if (ioctl(fd, FIONREAD, &count) != 0)
                break;
            // Ten bytes were reported, the owner read them and ten more came: the counts differ by
            // 0, the bytes read add 10, so arrived is 10.
            const std::int64_t arrived =
                count - lastCount + static_cast<std::int64_t>(readNow - lastRead);
            // With an empty queue the owner has already taken the new bytes, and there is nothing
            // to announce.
            if (count > 0 && arrived > 0)
                port_.DispatchEvents(TDeviceEvents{deChar});
            lastCount = count;
            lastRead = readNow;
            // Readable with a count of zero also counts as pending, so that the next poll pauses
            // instead of returning at once.
            pending = count > 0 || (fds[1].revents & POLLIN);
        }
    }

    TCustomComm& port_;
    int stopFd_ = -1;
    std::thread thread_;
};

// ---------------------------------------------------------------------------
// Settings objects

TDataBits TCommDataControl::DataBits() const {
    // An open port answers with the driver's present setting. The stored value is used when the
    // driver cannot be asked, or to tell apart sizes that share one driver code.
    termios2 t;
    if (!GetLine(port_.fd_, t))
        return dataBits_;
    switch (t.c_cflag & CSIZE) {
        case CS5:
            return dataBits_ == db4 ? db4 : db5;  // 4 bits ride as 5 here
        case CS6:
            return db6;
        case CS7:
            return db7;
        default:
            return db8;
    }
}

TParity TCommDataControl::Parity() const {
    termios2 t;
    if (!GetLine(port_.fd_, t))
        return parity_;
    if (!(t.c_cflag & PARENB))
        return paNone;
    // The reverse of the coding in ApplyLineSettings: with stick parity, the odd bit set means
    // mark and clear means space.
    if (t.c_cflag & CMSPAR)
        return (t.c_cflag & PARODD) ? paMark : paSpace;
    if (parity_ == paMark || parity_ == paSpace)
        return parity_;  // driver without stick parity: keep what was asked
    return (t.c_cflag & PARODD) ? paOdd : paEven;
}

TStopBits TCommDataControl::StopBits() const {
    termios2 t;
    if (!GetLine(port_.fd_, t))
        return stopBits_;
    if (!(t.c_cflag & CSTOPB))
        return sb1;
    return stopBits_ == sb1p5 ? sb1p5 : sb2;  // 1.5 stop bits ride as 2 here
}

// An unchanged value leaves the line alone. On a closed port the value is just stored, and
// OpenDevice applies it later. The field is written first because ApplyLineSettings builds the
// line from the fields.
template <typename T>
void TCommDataControl::Set(T& field, T value) {
    if (value == field)
        return;
    field = value;
    if (port_.Opened())
        port_.ApplyLineSettings();
}

void TCommDataControl::SetDataBits(TDataBits value) {
    Set(dataBits_, value);
}

void TCommDataControl::SetParity(TParity value) {
    Set(parity_, value);
}

void TCommDataControl::SetStopBits(TStopBits value) {
    Set(stopBits_, value);
}

void TCommBuffers::SetSize(std::uint16_t& field, std::uint16_t value) {
    // Clamped before the comparison: 5000 becomes 4096, and when the field already holds 4096
    // nothing is applied.
    value = std::clamp<std::uint16_t>(value, 128, 4096);
    if (value == field)
        return;
    field = value;
    // ApplyBuffers empties both queues, so changing a size on an open port discards unread and
    // unsent bytes.
    if (port_.Opened())
        port_.ApplyBuffers();
}

std::uint8_t TCommEventChars::XonChar() const {
    termios2 t;
    return GetLine(port_.fd_, t) ? t.c_cc[VSTART] : xonChar_;
}

std::uint8_t TCommEventChars::XoffChar() const {
    termios2 t;
    return GetLine(port_.fd_, t) ? t.c_cc[VSTOP] : xoffChar_;
}

void TCommEventChars::Set(std::uint8_t& field, std::uint8_t value) {
    if (value == field)
        return;
    field = value;
    if (port_.Opened())
        port_.ApplyLineSettings();
}

void TCommTimeoutsEx::Set(std::uint32_t& field, std::uint32_t value) {
    if (value == field)
        return;
    field = value;
    if (port_.Opened())
        port_.ApplyTimeouts();
}

// ---------------------------------------------------------------------------
// TCustomComm

TCustomComm::TCustomComm()
    : lastReadTime_(MsClock()), lastReadDateTime_(std::chrono::system_clock::now()) {}

TCustomComm::~TCustomComm() {
    ShutDown();
}

void TCustomComm::ShutDown() {
    // Set before closing so that events are dropped from here on. CloseHandle puts back the value
    // it found, so the flag stays set until the next OpenDevice.
    closing_ = true;
    if (Opened())
        CloseHandle();
}

void TCustomComm::SetDefaultDispatcher(TCommDispatcher* dispatcher) {
    gDefaultDispatcher.store(dispatcher);
}

std::string TCustomComm::DevicePath(const std::string& name) {
    // A name with a slash is taken as a full path; ttyUSB0 becomes /dev/ttyUSB0.
    if (name.find('/') != std::string::npos)
        return name;
    return "/dev/" + name;
}

TDeviceLocks TCustomComm::DeviceLocks() const {
    // A closed port reports both directions as locked.
    if (!Opened())
        return TDeviceLocks{dlSend, dlRead};
    TDeviceLocks locks;
    if (sendLock_)
        locks.Include(dlSend);
    if (readLock_)
        locks.Include(dlRead);
    return locks;
}

void TCustomComm::OpenDevice() {
    if (Opened())
        throw EDeviceError(DeviceAlreadyOpened, kMsgDeviceAlreadyOpened);
    sendLock_ = false;
    readLock_ = false;

    // The system's reason follows the fixed text, so a user can tell a
    // missing device from a busy one or one they may not open.
    auto openFailed = [this](int err) {
        std::string msg = kMsgDeviceOpenFailed;
        // The fixed text must contain "%s"; without it replace throws std::out_of_range in place
        // of the device error.
        msg.replace(msg.find("%s"), 2, deviceName_);
        return SystemDeviceError(DeviceOpenFailed, msg.c_str(), err);
    };
    const std::string path = DevicePath(deviceName_);
    // O_NONBLOCK keeps open from waiting for a carrier and makes later reads and writes return at
    // once, which the transfer loops rely on. O_NOCTTY stops the port from becoming the
    // controlling terminal, and O_CLOEXEC keeps it from programs started later.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw openFailed(errno);
    // TIOCEXCL keeps other users out; the advisory lock also keeps out a
    // second opener running as root, which TIOCEXCL lets through.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere is reported as EBUSY, so the message speaks of a busy device. The
        // code is saved before close can change errno.
        const int err = errno == EWOULDBLOCK ? EBUSY : errno;
        close(fd);
        throw openFailed(err);
    }
    if (isatty(fd))
        ioctl(fd, TIOCEXCL);

    // The descriptor must be set and closing_ cleared before the thread starts: it copies the one,
    // and DispatchEvents drops events while the other is set.
    fd_ = fd;
    closing_ = false;
    eventThread_ = std::make_unique<TCommEventThread>(*this);
    ApplyLineSettings();
    // Flushing after the line is set up throws away bytes received under the earlier settings.
    ApplyBuffers();
    ApplyTimeouts();
}

void TCustomComm::CloseDevice() {
    if (!Opened())
        throw EDeviceError(DeviceNotOpened, kMsgDeviceNotOpened);
    CloseHandle();
}

void TCustomComm::CloseHandle() {
    // Silences DispatchEvents during the close. The old value returns at the end: clear after a
    // plain CloseDevice, still set after ShutDown.
    const bool wasClosing = closing_.exchange(true);
    // The thread polls its own copy of the descriptor number, so it must be gone before close lets
    // the system reuse that number.
    eventThread_.reset();
    // Exclusive mode belongs to the terminal, not to this descriptor, and would last while another
    // process still has it open.
    if (isatty(fd_))
        ioctl(fd_, TIOCNXCL);
    close(fd_);
    fd_ = -1;
    closing_ = wasClosing;
}

// Starts from the driver's present settings and replaces the flags, speeds and the control
// characters named below; the other characters keep their values. Everything is built from the
// stored fields, so setters must store before calling it.
void TCustomComm::ApplyLineSettings() {
    termios2 t;
    if (!GetLine(fd_, t))
        // ENOTTY: the file opened is no serial port (/dev/null, a plain file).
        throw SystemDeviceError(DeviceSetupFailed, kMsgDeviceSetupFailed, errno);

    // Binary mode: no line editing, no character translation, no echo.
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // The names cross over: IXON lets the far end pause our output, while IXOFF lets the driver
    // pause the far end when its input queue fills.
    if (xonXoffSettings_.Contains(fsOutX))
        t.c_iflag |= IXON;
    if (xonXoffSettings_.Contains(fsInX))
        t.c_iflag |= IXOFF;
    if (options_.Contains(coParityCheck))
        t.c_iflag |= INPCK;

    // CREAD turns the receiver on, and CLOCAL makes the driver ignore the carrier line.
    tcflag_t c = CREAD | CLOCAL;
    // Indexed by the data bits value, so db4 to db8 must count from 0 to 4; db4 shares CS5 with
    // db5.
    static constexpr tcflag_t sizes[] = {CS5, CS5, CS6, CS7, CS8};
    c |= sizes[dataControl_.dataBits_];
    switch (dataControl_.parity_) {
        case paNone:
            break;
        case paOdd:
            c |= PARENB | PARODD;
            break;
        case paEven:
            c |= PARENB;
            break;
        case paMark:
            c |= PARENB | CMSPAR | PARODD;
            break;
        case paSpace:
            c |= PARENB | CMSPAR;
            break;
    }
    if (dataControl_.stopBits_ != sb1)
        c |= CSTOPB;
    // Enabled and handshake together form a third mode: CRTSCTS is then set just for fsCTSOut, and
    // RTS is cleared below.
    const bool rtsToggle =
        rtsSettings_.Contains(fsRTSEnabled) && rtsSettings_.Contains(fsRTSHandshake);
    if (rtsSettings_.Contains(fsCTSOut) || (rtsSettings_.Contains(fsRTSHandshake) && !rtsToggle))
        c |= CRTSCTS;
    // Leaving DTR up after closing is what "leave DTR open" asks for.
    if (!options_.Contains(coLeaveDTROpen))
        c |= HUPCL;
    // 115200 has its own code; 250000 has none and goes as BOTHER, with the number itself in
    // c_ispeed and c_ospeed.
    const tcflag_t speed = SpeedCode(baudValue_);
    c |= speed | (speed << IBSHIFT);
    t.c_cflag = c;
    t.c_ispeed = baudValue_;
    t.c_ospeed = baudValue_;
    // With VMIN at 1, a non-blocking read of an empty queue fails with EAGAIN instead of returning
    // 0. ReadData depends on this when it takes 0 for a far end that has gone.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = eventChars_.xonChar_;
    t.c_cc[VSTOP] = eventChars_.xoffChar_;
    if (ioctl(fd_, TCSETS2, &t) != 0)
        throw SystemDeviceError(DeviceSetupFailed, kMsgDeviceSetupFailed, errno);

    // Modem-control lines. A device without them (a pseudo-terminal) refuses
    // the request; the line levels simply do not apply there.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    const bool dtrUp = dtrSettings_.Contains(fsDTREnabled) || options_.Contains(coLeaveDTROpen);
    const bool rtsUp =
        rtsSettings_.Contains(fsRTSEnabled) && !rtsSettings_.Contains(fsRTSHandshake);
    if (!dtrSettings_.Contains(fsDTRHandshake))
        ioctl(fd_, dtrUp ? TIOCMBIS : TIOCMBIC, &dtr);
    // RTS is left alone in plain handshake mode, where the driver moves it.
    if (!(rtsSettings_.Contains(fsRTSHandshake) && !rtsToggle))
        ioctl(fd_, rtsUp ? TIOCMBIS : TIOCMBIC, &rts);
}

// Drops unread input and unsent output. A failed flush is an error just for a terminal.
void TCustomComm::ApplyBuffers() {
    // Queue sizes are not settable on Linux; they limit SendData's chunks.
    if (ioctl(fd_, TCFLSH, TCIOFLUSH) != 0 && isatty(fd_))
        throw EDeviceError(DeviceBuffersFailed, kMsgDeviceBuffersFailed);
}

void TCustomComm::ApplyTimeouts() {
    // Reads and writes poll the queues themselves; nothing to push.
}

void TCustomComm::ApplyPresets() {
    switch (flowControl_) {
        case fcNone:
            dtrSettings_ = {};
            rtsSettings_ = {};
            xonXoffSettings_ = {};
            break;
        case fcRtsCts:
            dtrSettings_ = {fsDTREnabled};
            rtsSettings_ = {fsCTSOut, fsRTSHandshake};
            xonXoffSettings_ = {};
            break;
        case fcDtrDsr:
            dtrSettings_ = {fsDSROut, fsDTREnabled};
            rtsSettings_ = {fsRTSEnabled};
            xonXoffSettings_ = {};
            break;
        case fcSoftware:
            dtrSettings_ = {fsDTREnabled};
            rtsSettings_ = {};
            xonXoffSettings_ = {fsInX, fsOutX};
            break;
        case fcCustom:
            dtrSettings_ = {fsDTREnabled};
            rtsSettings_ = {};
            xonXoffSettings_ = {};
            break;
    }
    // With this option even fcNone, whose preset is empty, ends up with fsDTREnabled.
    if (options_.Contains(coLeaveDTROpen))
        dtrSettings_.Exclude(fsDTRHandshake).Include(fsDTREnabled);
}

void TCustomComm::SetDeviceName(const std::string& value) {
    // A new name is silently ignored while the port is open.
    if (!Opened())
        deviceName_ = value;
}

TBaudRate TCustomComm::BaudRate() const {
    termios2 t;
    if (GetLine(fd_, t)) {
        baudValue_ = t.c_ospeed;
        // A custom rate stays custom even when the speed is in the table. A listed rate follows
        // the driver and turns into brCustom when the speed found is not in the table, whose
        // positions must match the enum values.
        if (baudRate_ != brCustom) {
            const auto* end = std::end(kBaudTable);
            const auto* it = std::find(std::begin(kBaudTable), end, t.c_ospeed);
            baudRate_ = it == end ? brCustom : static_cast<TBaudRate>(it - std::begin(kBaudTable));
        }
    }
    return baudRate_;
}

void TCustomComm::SetBaudRate(TBaudRate value) {
    if (value == baudRate_)
        return;
    baudRate_ = value;
    // Choosing brCustom keeps the last speed until SetBaudValue gives another.
    if (value != brCustom)
        baudValue_ = kBaudTable[value];
    if (Opened())
        ApplyLineSettings();
}

std::uint32_t TCustomComm::BaudValue() const {
    termios2 t;
    if (GetLine(fd_, t))
        baudValue_ = t.c_ospeed;
    return baudValue_;
}

void TCustomComm::SetBaudValue(std::uint32_t value) {
    // A number counts just in custom mode: with a listed rate chosen, SetBaudValue(250000) changes
    // nothing, so SetBaudRate(brCustom) must come first.
    if (baudRate_ != brCustom || value == baudValue_)
        return;
    baudValue_ = value;
    if (Opened())
        ApplyLineSettings();
}

void TCustomComm::SetFlowControl(TFlowControl value) {
    if (value == flowControl_)
        return;
    flowControl_ = value;
    // Switching to custom keeps the settings of the mode before it as the starting point.
    if (value != fcCustom)
        ApplyPresets();
    if (Opened())
        ApplyLineSettings();
}

void TCustomComm::SetRTSSettings(TRTSSettings value) {
    // Outside custom mode the preset owns these settings, and the call is ignored without an
    // error.
    if (flowControl_ != fcCustom || value == rtsSettings_)
        return;
    rtsSettings_ = value;
    if (Opened())
        ApplyLineSettings();
}

void TCustomComm::SetDTRSettings(TDTRSettings value) {
    if (flowControl_ != fcCustom)
        return;
    if (options_.Contains(coLeaveDTROpen))
        value.Exclude(fsDTRHandshake).Include(fsDTREnabled);
    // With handshake stored and both asked for, handshake goes and enabled stays; with handshake
    // not stored, enabled goes.
    if (value.Contains(fsDTREnabled) && value.Contains(fsDTRHandshake)) {
        // The two exclude each other: the newly asked one wins.
        if (dtrSettings_.Contains(fsDTRHandshake))
            value.Exclude(fsDTRHandshake);
        else
            value.Exclude(fsDTREnabled);
    }
    if (value == dtrSettings_)
        return;
    dtrSettings_ = value;
    if (Opened())
        ApplyLineSettings();
}

TXOnXOffSettings TCustomComm::XOnXOffSettings() const {
    termios2 t;
    if (!GetLine(fd_, t))
        return xonXoffSettings_;
    TXOnXOffSettings s;
    if (t.c_iflag & IXOFF)
        s.Include(fsInX);
    if (t.c_iflag & IXON)
        s.Include(fsOutX);
    return s;
}

void TCustomComm::SetXOnXOffSettings(TXOnXOffSettings value) {
    if (flowControl_ != fcCustom || value == xonXoffSettings_)
        return;
    xonXoffSettings_ = value;
    if (Opened())
        ApplyLineSettings();
}

void TCustomComm::SetOptions(TCommOptions value) {
    // coLeaveDTROpen cannot change while the port is open; the other options in the same call
    // still take effect.
    if (Opened()) {
        if (options_.Contains(coLeaveDTROpen))
            value.Include(coLeaveDTROpen);
        else
            value.Exclude(coLeaveDTROpen);
    }
    if (value == options_)
        return;
    options_ = value;
    if (Opened())
        ApplyLineSettings();
    else
        ApplyPresets();
}

void TCustomComm::CheckLine() {
    // A zero timeout makes this a look at the line's state without waiting.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        throw SystemDeviceError(DeviceReadFailed, kMsgDeviceReadFailed, EIO);
}

std::uint32_t TCustomComm::InQueCount() {
    if (!Opened())
        throw EDeviceError(DeviceNotOpened, kMsgDeviceNotOpened);
    int count = 0;
    if (ioctl(fd_, FIONREAD, &count) != 0)
        throw SystemDeviceError(DeviceReadFailed, kMsgDeviceReadFailed, errno);
    // A far end that has gone leaves an empty queue behind: say so instead
    // of reporting silence for ever.
    if (count <= 0)
        CheckLine();
    return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

bool TCustomComm::WaitForInput(std::uint32_t ms) {
    if (!Opened())
        throw EDeviceError(DeviceNotOpened, kMsgDeviceNotOpened);
    // A hang-up also wakes the wait; the next read then reports it.
    pollfd p{fd_, POLLIN, 0};
    // A signal that interrupts poll also gives false, so false does not prove that the full time
    // has passed.
    return poll(&p, 1, static_cast<int>(ms)) > 0;
}

std::uint32_t TCustomComm::OutQueCount() {
    if (!Opened())
        throw EDeviceError(DeviceNotOpened, kMsgDeviceNotOpened);
    int count = 0;
    // A driver that cannot tell counts as an empty queue, and SendData then sees the whole
    // OutputSize as free.
    if (ioctl(fd_, TIOCOUTQ, &count) != 0)
        return 0;
    return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

std::uint32_t TCustomComm::SendData(const void* buffer, std::uint32_t count) {
    return SendData(buffer, count, buffers_.OutputTimeout());
}

std::uint32_t TCustomComm::SendData(const void* buffer, std::uint32_t count,
                                    std::uint32_t timeoutMs) {
    if (!Opened())
        throw EDeviceError(DeviceNotOpened, kMsgDeviceNotOpened);
    if (DeviceLocks().Contains(dlSend))
        throw EDeviceError(DeviceSendLocked, kMsgDeviceSendLocked);
    if (count == 0)
        return 0;
    const auto* p = static_cast<const unsigned char*>(buffer);
    std::uint32_t done = 0;
    const std::uint32_t start = MsClock();
    while (done < count) {
        // With a size of 1024 and 1000 bytes queued, at most 24 go out now. The signed type allows
        // for a queue longer than the size, which gives a negative space.
        const std::int64_t space = static_cast<std::int64_t>(buffers_.OutputSize()) - OutQueCount();
        std::uint32_t written = 0;
        if (space > 0) {
            const size_t chunk =
                std::min<std::uint32_t>(static_cast<std::uint32_t>(space), count - done);
            ssize_t r = write(fd_, p + done, chunk);
            if (r < 0 && errno != EAGAIN && errno != EINTR)
                throw SystemDeviceError(DeviceWriteFailed, kMsgDeviceWriteFailed, errno);
            written = r > 0 ? static_cast<std::uint32_t>(r) : 0;
            // Raised after each write attempt that did not fail outright, even when the driver
            // took nothing.
            DispatchEvents(TDeviceEvents{deOutEmpty});
            if (written > 0) {
                done += written;
                // OnSend runs once per chunk, so several times in a long call. A SendData from
                // inside it is refused as locked, while reading stays possible.
                NotifyLocked(sendLock_, OnSend);
                continue;
            }
        }
        // Reached just when nothing was written, so steady progress is not cut short, though time
        // counts from the start of the call. With a timeout of 100 and 40 ms gone, the wait is at
        // most 61 ms. Running out of time returns a short count and does not throw.
        const std::uint32_t elapsed = Elapsed(start);
        if (elapsed > timeoutMs)
            break;
        // Wait for room instead of spinning on the queue count.
        WaitReady(fd_, POLLOUT, timeoutMs - elapsed + 1);
    }
    return done;
}

void TCustomComm::NotifyLocked(bool& lock, const TNotifyEvent& handler) {
    // The direction stays refused while the handler runs, and is free again
    // however it ends.
    struct Unlock {
        bool& flag;
        ~Unlock() { flag = false; }
    } unlock{lock};
    lock = true;
    if (handler)
        handler(*this);
}

bool TCustomComm::SendByte(std::uint8_t value) {
    return SendData(&value, 1) == 1;
}

std::uint32_t TCustomComm::ReadData(void* buffer, std::uint32_t count) {
    return ReadData(buffer, count, buffers_.InputTimeout());
}

std::uint32_t TCustomComm::ReadData(void* buffer, std::uint32_t count, std::uint32_t timeoutMs) {
    if (!Opened())
        throw EDeviceError(DeviceNotOpened, kMsgDeviceNotOpened);
    if (DeviceLocks().Contains(dlRead))
        throw EDeviceError(DeviceReadLocked, kMsgDeviceReadLocked);
    if (count == 0)
        return 0;
    auto* p = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    const std::uint32_t start = MsClock();
    while (done < count) {
        // Throws when the far end has gone and the queue is empty, which ends a wait that could
        // bring no more data.
        const std::uint32_t waiting = InQueCount();
        if (waiting > 0) {
            ssize_t r = read(fd_, p + done, std::min(waiting, count - done));
            if (r < 0 && errno != EAGAIN && errno != EINTR)
                throw SystemDeviceError(DeviceReadFailed, kMsgDeviceReadFailed, errno);
            if (r == 0)  // readable yet at end: the far end has gone
                throw SystemDeviceError(DeviceReadFailed, kMsgDeviceReadFailed, EIO);
            if (r > 0) {
                done += static_cast<std::uint32_t>(r);
                // The event thread needs this count; without it, a read followed by an arrival of
                // equal size would pass unnoticed.
                bytesRead_ += static_cast<std::uint64_t>(r);
                NotifyLocked(readLock_, OnRead);
            }
            continue;
        }
        const std::uint32_t elapsed = Elapsed(start);
        if (elapsed > timeoutMs)
            break;
        WaitReady(fd_, POLLIN, timeoutMs - elapsed + 1);
    }
    // Set once after the loop, so OnRead still sees the times of the previous call, and an
    // exception midway leaves them as they were.
    if (done > 0) {
        lastReadTime_ = MsClock();
        lastReadDateTime_ = std::chrono::system_clock::now();
    }
    return done;
}

bool TCustomComm::ReadByte(std::uint8_t& value) {
    return ReadData(&value, 1) == 1;
}

void TCustomComm::DispatchEvents(TDeviceEvents events) {
    if (events.Empty() || closing_ || !Opened())
        return;
    auto run = [this, events] {
        // Checked again because a dispatcher may run this later, when the port has been closed. It
        // holds a plain pointer to the port, which must outlive it.
        if (closing_ || !Opened())
            return;
        // An exception leaving the event thread would end the program. Standard exceptions thrown
        // by the owner's handlers are swallowed here too.
        try {
            DoCommEvent(events);
        } catch (const std::exception&) {
            // A lost line found here is raised again by the owner's next read.
        }
    };
    // The port's own dispatcher goes before the shared default.
    TCommDispatcher* dispatcher = dispatcher_ ? dispatcher_ : gDefaultDispatcher.load();
    // The send-side notice runs on the sending thread, never through the UI.
    const bool fromEventThread = !events.Contains(deOutEmpty);
    // Without a dispatcher, or with synchronize_ off, input handlers run on the event thread
    // itself and must cope with that.
    if (fromEventThread && synchronize_ && dispatcher)
        dispatcher->Run(run);
    else
        run();
}

void TCustomComm::DoCommEvent(TDeviceEvents events) {
    // OnData is told of input whatever monitorEvents_ holds; the mask limits OnCommEvent alone. If
    // InQueCount throws on a lost line, neither handler is called.
    if (events.Contains(deChar) || events.Contains(deFlag))
        DoData(InQueCount());
    const TDeviceEvents passed = events & monitorEvents_;
    if (OnCommEvent && !passed.Empty())
        OnCommEvent(*this, passed);
}

// The number is what waits in the queue at that moment, not just the new bytes, and it can be 0 if
// the owner has read in between.
void TCustomComm::DoData(std::uint32_t received) {
    if (OnData)
        OnData(*this, received);
}
