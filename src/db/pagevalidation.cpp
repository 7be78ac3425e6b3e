/*
 * Has the engine validate a database while attaching to it, then asks the same attachment how many
 * errors and warnings it counted. The table kItems drives both halves: its codes make up the
 * request, and its areas and error flags sort the answer into findings. validatePages() ties the
 * steps together and returns only areas with a count other than zero.
 */
#include "db/pagevalidation.h"

#include <iterator>

#include <firebird/Interface.h>
#include <ibase.h>

#include "db/statusguard.h"

namespace db {

namespace {

struct InfoItem {
    unsigned char item;
    PageArea area;
    bool error;
};

// A row added here is both requested and counted. An area has two rows, one for errors and one for
// warnings, which end in the same finding.
constexpr InfoItem kItems[] = {
    {isc_info_page_errors, PageArea::Pages, true},
    {isc_info_record_errors, PageArea::Records, true},
    {isc_info_bpage_errors, PageArea::BlobPages, true},
    {isc_info_dpage_errors, PageArea::DataPages, true},
    {isc_info_ipage_errors, PageArea::IndexPages, true},
    {isc_info_ppage_errors, PageArea::PointerPages, true},
    {isc_info_tpage_errors, PageArea::TransactionPages, true},
    {fb_info_pip_errors, PageArea::PageInventory, true},
    {fb_info_page_warns, PageArea::Pages, false},
    {fb_info_record_warns, PageArea::Records, false},
    {fb_info_bpage_warns, PageArea::BlobPages, false},
    {fb_info_dpage_warns, PageArea::DataPages, false},
    {fb_info_ipage_warns, PageArea::IndexPages, false},
    {fb_info_ppage_warns, PageArea::PointerPages, false},
    {fb_info_tpage_warns, PageArea::TransactionPages, false},
    {fb_info_pip_warns, PageArea::PageInventory, false},
};

// little-endian integer of the information response
qint64 leggiIntero(const unsigned char* p, int length)
{
    // Starts from the last byte, the most significant one: the bytes 2C 01 give 0x012C, that is
    // 300. A length of 0 gives 0.
    quint64 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return static_cast<qint64>(value);
}

// The reference holds only until the next call, since adding a finding may move the vector's
// elements.
PageFinding& findingOf(PageValidationResult& result, PageArea area)
{
    for (PageFinding& finding : result.findings) {
        if (finding.area == area)
            return finding;
    }
    result.findings.push_back({area, 0, 0});
    return result.findings.back();
}

PageValidationResult readCounts(Database& database)
{
    unsigned char items[std::size(kItems) + 1];
    for (size_t i = 0; i < std::size(kItems); ++i)
        items[i] = kItems[i].item;
    // The request list must end with this marker, hence the one extra byte in items.
    items[std::size(kItems)] = isc_info_end;
    unsigned char buffer[512];
    guarded([&](Firebird::ThrowStatusWrapper& status) {
        database.attachment()->getInfo(&status, sizeof items, items, sizeof buffer, buffer);
    });
    PageValidationResult result;
    const unsigned char* p = buffer;
    const unsigned char* const end = buffer + sizeof buffer;
    // An entry is one byte of item code, two bytes of length with the low byte first, then the
    // value. With 4-byte values the 16 items take 16 * 7 = 112 bytes of the 512.
    while (p + 3 <= end && *p != isc_info_end && *p != isc_info_truncated) {
        const unsigned char item = p[0];
        const int length = p[1] | (p[2] << 8);
        p += 3;
        // A length that would run past the buffer ends the reading before the value is touched.
        if (p + length > end)
            break;
        const qint64 count = leggiIntero(p, length);
        p += length;
        if (count == 0)
            continue;
        for (const InfoItem& known : kItems) {
            if (known.item != item)
                continue;
            PageFinding& finding = findingOf(result, known.area);
            (known.error ? finding.errors : finding.warnings) += count;
        }
    }
    return result;
}

} // namespace

qint64 PageValidationResult::errors() const
{
    qint64 total = 0;
    for (const PageFinding& finding : findings)
        total += finding.errors;
    return total;
}

qint64 PageValidationResult::warnings() const
{
    qint64 total = 0;
    for (const PageFinding& finding : findings)
        total += finding.warnings;
    return total;
}

PageValidationResult validatePages(const ConnectionParams& params, PageValidationMode mode)
{
    int switches = isc_dpb_pages | isc_dpb_records | isc_dpb_indices | isc_dpb_transactions;
    // Without this switch the engine may repair what it finds while it validates.
    if (mode == PageValidationMode::ReadOnly)
        switches |= isc_dpb_no_update;
    Database database;
    database.connectValidating(params, switches);
    // The counts belong to this attachment, so they are read before it is closed.
    PageValidationResult result = readCounts(database);
    // Called explicitly so that a failed detach reaches the caller; the destructor would swallow
    // it.
    database.disconnect();
    return result;
}

} // namespace db
