// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ComPortWorker.h"
#include "link/HexDigit.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "link/Cp1251.h"

namespace {

constexpr auto kBytePause = std::chrono::milliseconds(2);

}  // namespace

TComPortWorker::TComPortWorker(const std::string& deviceName, bool ownsPort, TLogWriter* log,
                               bool highSpeed)
    : port_(new TXComm), ownsPort_(ownsPort), log_(log) {
    port_->SetDeviceName(deviceName);
    port_->SetBaudRate(highSpeed ? br115200 : br19200);
    port_->DataControl().SetDataBits(db8);
    port_->DataControl().SetParity(paNone);
    port_->DataControl().SetStopBits(sb1);
    port_->SetFlowControl(fcNone);
    port_->EventChars().SetEventChar(13);
    port_->Buffers().SetInputTimeout(500);
    port_->Buffers().SetOutputTimeout(500);
}

TComPortWorker::~TComPortWorker() {
    if (ownsPort_)
        delete port_;
}

void TComPortWorker::ClosePort() {
    if (port_->Opened())
        port_->CloseDevice();
}

void TComPortWorker::ReopenPort() {
    ClosePort();
    port_->OpenDevice();
}

std::string TComPortWorker::Drain() {
    std::string bytes;
    char buf[256];
    while (port_->Opened()) {
        const std::uint32_t waiting = port_->InQueCount();
        if (waiting == 0)
            break;
        bytes.append(buf, port_->ReadData(buf, std::min<std::uint32_t>(waiting, sizeof buf)));
    }
    return bytes;
}

void TComPortWorker::ReadText(std::string& text) {
    text.clear();
    std::string bytes = Drain();
    std::erase_if(bytes, [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == 0 || b == 255;
    });
    text = Cp1251ToUtf8(bytes);
}

void TComPortWorker::ReadHex(std::string& text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    text.clear();
    for (const char c : Drain()) {
        const auto b = static_cast<unsigned char>(c);
        text += digits[b >> 4];
        text += digits[b & 0x0F];
        text += ' ';
    }
}

void TComPortWorker::WaitForData(int ms) {
    if (ms <= 0)
        return;
    // A closed port never gets data: the wait is a plain pause, as draining
    // it is a plain nothing.
    if (port_->Opened())
        port_->WaitForInput(static_cast<std::uint32_t>(ms));
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {

// The pause after a byte, kept to the pause itself: a sleep alone wakes a
// tenth of a millisecond late or more on a busy machine, which over the
// thousands of bytes of a firmware image adds a tenth to the time the line
// needs. The last stretch is waited out awake, so a pause is never shorter
// than asked and hardly longer.
void PauseAfterByte() {
    using Clock = std::chrono::steady_clock;
    constexpr auto awake = std::chrono::microseconds(300);
    const auto until = Clock::now() + kBytePause;
    std::this_thread::sleep_for(kBytePause - awake);
    while (Clock::now() < until)
        std::this_thread::yield();
}

}  // namespace

void TComPortWorker::SendPaced(const std::string& bytes) {
    // A byte the driver does not take within the output time-out is dropped.
    for (char c : bytes) {
        port_->SendByte(static_cast<std::uint8_t>(c));
        PauseAfterByte();
    }
}

void TComPortWorker::SendText(const std::string& text) {
    SendPaced(Utf8ToCp1251(text));
}

void TComPortWorker::SendHex(const std::string& text) {
    // Pairs start at every third character; a lone last digit is not sent.
    for (size_t p = 0; p + 1 < text.size(); p += 3) {
        const int hi = HexDigitValue(text[p]);
        const int lo = HexDigitValue(text[p + 1]);
        if (hi < 0 || lo < 0)
            throw std::invalid_argument("'" + text.substr(p, 2) + "' is not a valid hex number");
        port_->SendByte(static_cast<std::uint8_t>(hi * 16 + lo));
        PauseAfterByte();
    }
}

void TComPortWorker::SetRtsLevel(bool up) {
    // A refused request (closed port, a device without modem lines) is ignored.
    if (!port_->Opened())
        return;
    int bits = TIOCM_RTS;
    ioctl(port_->Handle(), up ? TIOCMBIS : TIOCMBIC, &bits);
}

void TComPortWorker::SetRTS() {
    Log("SetRTS");
    SetRtsLevel(true);
}

void TComPortWorker::ClrRTS() {
    Log("ClrRTS");
    SetRtsLevel(false);
}

void TComPortWorker::Log(const std::string& text) {
    if (log_)
        log_->WriteLine(text);
}
