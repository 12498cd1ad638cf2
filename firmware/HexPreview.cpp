// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/HexPreview.h"

#include <fstream>

#include "firmware/BootBlock.h"

namespace {

// Prepares a hex file for display as a grid of sixteen-byte rows, together with the verdict on
// whether it is acceptable. ReadHexPreviewFile opens the file and hands the stream to
// ReadHexPreview, which takes bytes and refusal from ReadHexImage and lets HexRows cut the bytes
// up. FaultText later words the stored refusal, so the preview needs neither the file nor the
// image any more.
constexpr std::size_t kGridDataRows = 8;  // the grid's 9 rows at start, less the titles
constexpr std::size_t kCells = 16;

// "%1" .. "%3" of a message put in place.
std::string Fill(std::string text, const std::vector<std::string>& args) {
    // args[0] replaces the first "%1", args[1] the first "%2" and so on; an argument whose mark is
    // absent is dropped.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        const auto at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, mark.size(), args[i]);
    }
    return text;
}

}  // namespace

std::vector<THexRow> HexRows(const std::vector<std::uint8_t>& bytes) {
    // Rounds up, so 17 bytes take two rows and no bytes take none.
    std::vector<THexRow> rows((bytes.size() + kCells - 1) / kCells);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The row number is the address divided by 16: row 16 starts at address 0100 and has the
        // key 0010.
        rows[r].Key = HexWord(static_cast<int>(r));
        for (std::size_t i = r * kCells; i < bytes.size() && i < (r + 1) * kCells; ++i)
            rows[r].Pairs.push_back(HexByte(bytes[i]));
    }
    return rows;
}

int THexPreview::DataRowCount() const {
    int n = 0;
    // Rows added only to fill the grid have no pairs and are not counted.
    for (const THexRow& r : Rows)
        if (!r.Pairs.empty())
            ++n;
    return n;
}

std::string THexPreview::FaultText() const {
    const THexRefusal& r = Refusal;
    const std::string line = std::to_string(r.Line);
    switch (r.Fault) {
        case THexFault::None:
            return {};
        case THexFault::Unreadable:
            return "Не удалось прочитать файл прошивки.";
        case THexFault::NotARecord:
            return Fill("Строка %1: это не запись Intel HEX.", {line});
        case THexFault::BadChecksum:
            return Fill("Строка %1: неверная контрольная сумма записи.", {line});
        case THexFault::UnknownType:
            return Fill("Строка %1: неизвестный тип записи %2.",
                        {line, HexByte(static_cast<std::uint8_t>(r.RecordType))});
        case THexFault::PastAddressLimit:
            return Fill("Строка %1: прошивка выходит за адрес 1FFFF.", {line});
        case THexFault::Overlap:
            return Fill("Строка %1: данные по адресу %2 уже заданы строкой %3.",
                        {line, HexAddressText(r.Address), std::to_string(r.OtherLine)});
        case THexFault::NoEndRecord:
            return Fill("Файл кончается на строке %1, без записи конца файла.", {line});
        case THexFault::NoData:
            return Fill("Строка %1: запись конца файла, а данных в файле нет.", {line});
        case THexFault::NotFromZero:
            return Fill("Строка %1: данные начинаются с адреса %2, а не с 0000.",
                        {line, HexAddressText(r.Address)});
        case THexFault::Gap:
            return Fill("Строка %1: пропуск в данных, нет байтов с адреса %2 по %3.",
                        {line, HexAddressText(r.Address), HexAddressText(r.AddressEnd)});
    }
    // Reached only by a value outside the enumeration; each named fault returns above.
    return {};
}

THexPreview ReadHexPreview(std::istream& in) {
    THexImage image = ReadHexImage(in);
    THexPreview preview;
    // Must be copied before Sound() is asked, since that reads the preview's own refusal.
    preview.Refusal = image.Refusal;
    if (preview.Sound())
        preview.Rows = HexRows(image.Bytes);
    // Only ever grows: 3 rows become 8, 200 stay 200, and a refused file gets 8 empty ones.
    if (preview.Rows.size() < kGridDataRows)
        preview.Rows.resize(kGridDataRows);
    return preview;
}

THexPreview ReadHexPreviewFile(const std::string& path) {
    // Binary mode leaves CRs in the lines; ReadHexImage trims them.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        THexPreview preview;
        preview.Rows.resize(kGridDataRows);
        // Line stays 0, as no line was read; the message for this fault names none.
        preview.Refusal.Fault = THexFault::Unreadable;
        return preview;
    }
    return ReadHexPreview(in);
}
