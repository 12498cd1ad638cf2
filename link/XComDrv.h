// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "link/XComErr.h"

// A set of the members of a small enumeration (at most 32 members).
template <typename E>
class TEnumSet {
  public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> members) {
        for (E m : members)
            bits_ |= Bit(m);
    }
    static constexpr TEnumSet FromBits(std::uint32_t bits) {
        TEnumSet s;
        s.bits_ = bits;
        return s;
    }
    constexpr bool Contains(E m) const { return (bits_ & Bit(m)) != 0; }
    constexpr TEnumSet& Include(E m) {
        bits_ |= Bit(m);
        return *this;
    }
    constexpr TEnumSet& Exclude(E m) {
        bits_ &= ~Bit(m);
        return *this;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr std::uint32_t Bits() const { return bits_; }
    constexpr TEnumSet operator|(TEnumSet o) const { return FromBits(bits_ | o.bits_); }
    constexpr TEnumSet operator&(TEnumSet o) const { return FromBits(bits_ & o.bits_); }
    constexpr bool operator==(const TEnumSet&) const = default;

  private:
    static constexpr std::uint32_t Bit(E m) { return 1u << static_cast<unsigned>(m); }
    std::uint32_t bits_ = 0;
};

enum TBaudRate {
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000,
    brCustom
};
// Line speed of every TBaudRate but brCustom, in bits per second.
inline constexpr std::uint32_t kBaudTable[] = {110,   300,   600,    1200,   2400,
                                               4800,  9600,  14400,  19200,  38400,
                                               56000, 57600, 115200, 128000, 256000};

enum TDataBits { db4, db5, db6, db7, db8 };
enum TParity { paNone, paOdd, paEven, paMark, paSpace };
enum TStopBits { sb1, sb1p5, sb2 };
enum TFlowControl { fcNone, fcRtsCts, fcDtrDsr, fcSoftware, fcCustom };

enum TRTSSetting { fsCTSOut, fsRTSEnabled, fsRTSHandshake };
enum TDTRSetting { fsDSROut, fsDTREnabled, fsDTRHandshake };
enum TXOnXOffSetting { fsInX, fsOutX };
using TRTSSettings = TEnumSet<TRTSSetting>;
using TDTRSettings = TEnumSet<TDTRSetting>;
using TXOnXOffSettings = TEnumSet<TXOnXOffSetting>;

enum TCommOption {
    coAbortOnError,
    coDiscardNull,
    coDSRSensitivity,
    coErrorChar,
    coParityCheck,
    coTXContinueOnXOff,
    coLeaveDTROpen
};
using TCommOptions = TEnumSet<TCommOption>;

enum TDeviceEvent {
    deChar,
    deFlag,
    deOutEmpty,
    deCTS,
    deDSR,
    deRLSD,
    deBreak,
    deError,
    deRing,
    dePrintError,
    deIn80Full,
    deProv1,
    deProv2
};
using TDeviceEvents = TEnumSet<TDeviceEvent>;

enum TDeviceLock { dlSend, dlRead };
using TDeviceLocks = TEnumSet<TDeviceLock>;

// Millisecond clock that does not wrap at midnight; differences are taken as
// unsigned 32-bit values.
std::uint32_t MsClock();

// Runs a call on the UI thread and returns once it has run. The window
// supplies one; without one, event notifications run on the port's event thread.
// Whoever closes a port on the UI thread must keep serving these calls while
// the event thread ends, or the two wait for each other.
class TCommDispatcher {
  public:
    virtual ~TCommDispatcher() = default;
    virtual void Run(const std::function<void()>& call) = 0;
};

class TCustomComm;
class TCommEventThread;

class TCommDataControl {
  public:
    explicit TCommDataControl(TCustomComm& port) : port_(port) {}
    TDataBits DataBits() const;
    void SetDataBits(TDataBits value);
    TParity Parity() const;
    void SetParity(TParity value);
    TStopBits StopBits() const;
    void SetStopBits(TStopBits value);

  private:
    friend class TCustomComm;
    template <typename T>
    void Set(T& field, T value);
    TCustomComm& port_;
    TDataBits dataBits_ = db8;
    TParity parity_ = paNone;
    TStopBits stopBits_ = sb1;
};

class TCommBuffers {
  public:
    explicit TCommBuffers(TCustomComm& port) : port_(port) {}
    std::uint16_t InputSize() const { return inputSize_; }
    void SetInputSize(std::uint16_t value) { SetSize(inputSize_, value); }
    std::uint16_t OutputSize() const { return outputSize_; }
    void SetOutputSize(std::uint16_t value) { SetSize(outputSize_, value); }
    std::uint16_t InputTimeout() const { return inputTimeout_; }
    void SetInputTimeout(std::uint16_t value) { inputTimeout_ = value; }
    std::uint16_t OutputTimeout() const { return outputTimeout_; }
    void SetOutputTimeout(std::uint16_t value) { outputTimeout_ = value; }

  private:
    void SetSize(std::uint16_t& field, std::uint16_t value);  // clamped to 128..4096
    TCustomComm& port_;
    std::uint16_t inputSize_ = 2048;
    std::uint16_t outputSize_ = 2048;
    std::uint16_t inputTimeout_ = 500;
    std::uint16_t outputTimeout_ = 500;
};

class TCommEventChars {
  public:
    explicit TCommEventChars(TCustomComm& port) : port_(port) {}
    std::uint8_t XonChar() const;
    void SetXonChar(std::uint8_t value) { Set(xonChar_, value); }
    std::uint8_t XoffChar() const;
    void SetXoffChar(std::uint8_t value) { Set(xoffChar_, value); }
    std::uint8_t EofChar() const { return eofChar_; }
    void SetEofChar(std::uint8_t value) { Set(eofChar_, value); }
    std::uint8_t ErrorChar() const { return errorChar_; }
    void SetErrorChar(std::uint8_t value) { Set(errorChar_, value); }
    std::uint8_t EventChar() const { return eventChar_; }
    void SetEventChar(std::uint8_t value) { Set(eventChar_, value); }

  private:
    friend class TCustomComm;
    void Set(std::uint8_t& field, std::uint8_t value);
    TCustomComm& port_;
    std::uint8_t xonChar_ = 17;
    std::uint8_t xoffChar_ = 19;
    std::uint8_t eofChar_ = 0;
    std::uint8_t errorChar_ = 0;
    std::uint8_t eventChar_ = 10;
};

// Driver time-outs. Reads and writes here wait by polling the queues, so the
// values are kept as the port's settings.
class TCommTimeoutsEx {
  public:
    explicit TCommTimeoutsEx(TCustomComm& port) : port_(port) {}
    std::uint32_t ReadInterval() const { return readInterval_; }
    void SetReadInterval(std::uint32_t value) { Set(readInterval_, value); }
    std::uint32_t ReadMultiplier() const { return readMultiplier_; }
    void SetReadMultiplier(std::uint32_t value) { Set(readMultiplier_, value); }
    std::uint32_t ReadConstant() const { return readConstant_; }
    void SetReadConstant(std::uint32_t value) { Set(readConstant_, value); }
    std::uint32_t WriteMultiplier() const { return writeMultiplier_; }
    void SetWriteMultiplier(std::uint32_t value) { Set(writeMultiplier_, value); }
    std::uint32_t WriteConstant() const { return writeConstant_; }
    void SetWriteConstant(std::uint32_t value) { Set(writeConstant_, value); }

  private:
    void Set(std::uint32_t& field, std::uint32_t value);
    TCustomComm& port_;
    std::uint32_t readInterval_ = 1;
    std::uint32_t readMultiplier_ = 0;
    std::uint32_t readConstant_ = 1;
    std::uint32_t writeMultiplier_ = 0;
    std::uint32_t writeConstant_ = 1;
};

// One serial device over termios and a raw descriptor. Owned and used by one
// thread; its event thread only waits for line events and reports them.
class TCustomComm {
  public:
    using TCommEvent = std::function<void(TCustomComm& sender, TDeviceEvents events)>;
    using TDataEvent = std::function<void(TCustomComm& sender, std::uint32_t received)>;
    using TNotifyEvent = std::function<void(TCustomComm& sender)>;

    TCustomComm();
    virtual ~TCustomComm();
    TCustomComm(const TCustomComm&) = delete;
    TCustomComm& operator=(const TCustomComm&) = delete;

    virtual TDeviceLocks DeviceLocks() const;
    virtual void OpenDevice();
    virtual void CloseDevice();
    bool Opened() const { return fd_ >= 0; }

    std::uint32_t InQueCount();
    // Waits until bytes wait to be read, the line reports a hang-up, or `ms`
    // pass; true when the device is ready. Reads nothing.
    bool WaitForInput(std::uint32_t ms);
    std::uint32_t OutQueCount();
    std::uint32_t SendData(const void* buffer, std::uint32_t count);
    std::uint32_t SendData(const void* buffer, std::uint32_t count, std::uint32_t timeoutMs);
    bool SendByte(std::uint8_t value);
    std::uint32_t ReadData(void* buffer, std::uint32_t count);
    std::uint32_t ReadData(void* buffer, std::uint32_t count, std::uint32_t timeoutMs);
    bool ReadByte(std::uint8_t& value);

    // The open descriptor (-1 while closed), for direct line-control requests.
    int Handle() const { return fd_; }
    // The path actually opened for a DeviceName: a bare name lives under /dev.
    static std::string DevicePath(const std::string& name);

    TBaudRate BaudRate() const;
    void SetBaudRate(TBaudRate value);
    std::uint32_t BaudValue() const;
    void SetBaudValue(std::uint32_t value);
    TCommBuffers& Buffers() { return buffers_; }
    const TCommBuffers& Buffers() const { return buffers_; }
    TCommDataControl& DataControl() { return dataControl_; }
    const TCommDataControl& DataControl() const { return dataControl_; }
    TCommEventChars& EventChars() { return eventChars_; }
    const TCommEventChars& EventChars() const { return eventChars_; }
    TCommTimeoutsEx& Timeouts() { return timeouts_; }
    const TCommTimeoutsEx& Timeouts() const { return timeouts_; }
    const std::string& DeviceName() const { return deviceName_; }
    void SetDeviceName(const std::string& value);
    TRTSSettings RTSSettings() const { return rtsSettings_; }
    void SetRTSSettings(TRTSSettings value);
    TDTRSettings DTRSettings() const { return dtrSettings_; }
    void SetDTRSettings(TDTRSettings value);
    TXOnXOffSettings XOnXOffSettings() const;
    void SetXOnXOffSettings(TXOnXOffSettings value);
    TDeviceEvents MonitorEvents() const { return monitorEvents_; }
    // MonitorEvents, Synchronize and the dispatcher are read by the event
    // thread: set them while the device is closed, like the handlers below.
    void SetMonitorEvents(TDeviceEvents value) { monitorEvents_ = value; }
    TFlowControl FlowControl() const { return flowControl_; }
    void SetFlowControl(TFlowControl value);
    TCommOptions Options() const { return options_; }
    void SetOptions(TCommOptions value);
    bool Synchronize() const { return synchronize_; }
    void SetSynchronize(bool value) { synchronize_ = value; }
    // Where Synchronize notifications run; falls back to the process-wide one.
    void SetDispatcher(TCommDispatcher* dispatcher) { dispatcher_ = dispatcher; }
    static void SetDefaultDispatcher(TCommDispatcher* dispatcher);

    std::uint32_t LastReadTime() const { return lastReadTime_; }
    std::chrono::system_clock::time_point LastReadDateTime() const { return lastReadDateTime_; }

    // Assign while the device is closed: the event thread reads them.
    TCommEvent OnCommEvent;
    TDataEvent OnData;
    TNotifyEvent OnRead;
    TNotifyEvent OnSend;

  protected:
    virtual void DoCommEvent(TDeviceEvents events);
    virtual void DoData(std::uint32_t received);

    // Stops the event thread and closes the device. Every class that
    // overrides the notification methods calls this from its own destructor:
    // by the time the base destructor runs, the event thread must no longer
    // be able to make a virtual call into the half-destroyed object.
    void ShutDown();

  private:
    friend class TCommDataControl;
    friend class TCommBuffers;
    friend class TCommEventChars;
    friend class TCommTimeoutsEx;
    friend class TCommEventThread;

    void ApplyLineSettings();
    void ApplyBuffers();
    void ApplyTimeouts();
    void ApplyPresets();
    void CloseHandle();
    void DispatchEvents(TDeviceEvents events);
    // Calls OnSend or OnRead with its direction locked against re-entry.
    void NotifyLocked(bool& lock, const TNotifyEvent& handler);
    // Raises the lost-line error when the device reports a hang-up or error.
    void CheckLine();

    int fd_ = -1;
    std::unique_ptr<TCommEventThread> eventThread_;
    std::atomic<bool> closing_{false};
    // Every byte ReadData has taken, for the event thread to tell arrivals.
    std::atomic<std::uint64_t> bytesRead_{0};
    bool sendLock_ = false;
    bool readLock_ = false;

    mutable TBaudRate baudRate_ = br9600;
    mutable std::uint32_t baudValue_ = 9600;
    TCommBuffers buffers_{*this};
    TCommDataControl dataControl_{*this};
    TCommEventChars eventChars_{*this};
    TCommTimeoutsEx timeouts_{*this};
    std::string deviceName_ = "COM2";
    TRTSSettings rtsSettings_;
    TDTRSettings dtrSettings_;
    TXOnXOffSettings xonXoffSettings_;
    TDeviceEvents monitorEvents_{deChar, deFlag, deOutEmpty};
    TFlowControl flowControl_ = fcNone;
    TCommOptions options_;
    bool synchronize_ = true;
    TCommDispatcher* dispatcher_ = nullptr;
    std::uint32_t lastReadTime_;
    std::chrono::system_clock::time_point lastReadDateTime_;
};

class TXComm : public TCustomComm {
  public:
    TXComm() = default;
    ~TXComm() override { ShutDown(); }
};
