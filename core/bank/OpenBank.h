#pragma once
// The open bank: its file, the one connection, the shared recordsets, the bank-wide values every
// window reads, the content store's heads and the locks. Members keep the old program's names.
#include "core/bank/StoreRecords.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLockFile;

namespace quor {

// The opening's check of the content store (OpenDB's checkStore): given the bank file as the opening
// read it (probe) and the current data file numbers it found there (tkbz rows 3 and 4); a refusal's
// message, or empty.
using StoreCheck = std::function<QString(db::Database& probe, int datBinNo, int sjkBinNo)>;

// Append positions above this start the next data file.
inline constexpr qint64 DefaultBinRollOverAt = 2'000'000'000;

struct OpenBank {
    OpenBank();
    ~OpenBank();
    OpenBank(const OpenBank&) = delete;
    OpenBank& operator=(const OpenBank&) = delete;

    // Full path of the bank file; set by whoever opens a bank before calling OpenDB.
    QString DBPath;
    // The bank's folder without a trailing separator; set by OpenDB. The content-store files lie there.
    QString DBDir;
    // The one connection to the open bank; each OpenDB reopens it on the new file (closed before the first).
    db::Database DBCn;

    // Shared recordsets. A user closes one with CloseRS before opening it on its own statement and
    // closes it again when done.
    db::Recordset rsList;  // the main window's current question list
    db::Recordset rsSjk;   // the original-paper library's current list
    db::Recordset rsWork3; // the work recordset of TestRepeat and SaveEditCell

    // N of the current containers dat<N>.bin and sjk<N>.bin (tkbz rows 3 and 4), read by OpenDB.
    int DatBinNo = 0;
    int SjkBinNo = 0;

    // True while a bank path has been taken; the bank check does nothing while it is false.
    bool BankOpen = false;
    // timu's field names by position 0 to 28, filled when a bank is loaded; empty before.
    QStringList FieldNames;
    // The open bank's name (tkbz row 2, "未命名题库" when empty).
    QString BankName;
    // The ORDER BY clause of the question list (" Order By 题型 ASC"), or empty text when no key is
    // set. Every question query appends it.
    QString OrderBySQL;
    // The message of OpenDB's last refusal of a file that exists (kBankInUse, kNoBank, kBadBinNo), so
    // a caller does not add a second box; emptied by every OpenDB that gets that far.
    QString OpenDBRefusal;

    // The content store's heads, loaded by TestTk; shifts already combined.
    ContainerHeader DatCdxHead, DatBinHead, SjkCdxHead, SjkBinHead;
    QByteArray DatCdxHeadRnd, DatBinHeadRnd, SjkCdxHeadRnd, SjkBinHeadRnd; // key blocks (byte k at [k-1])
    int DatCdxHeadLen = 0, DatBinHeadLen = 0, SjkCdxHeadLen = 0, SjkBinHeadLen = 0; // keyLen + 34 of each file
    quint8 DatPosShift = 0, SjkPosShift = 0;
    // The record last read or written of each kind, and its 1-based position in the index file.
    DocIndexRecord DatIdxRec, SjkIdxRec;
    qint64 DatCdxPos = 0, SjkCdxPos = 0;
    // The table last built by Get96B.
    std::array<quint8, 96> My96B{};
    // Append positions above this start the next data file. Tests lower it to roll over without
    // writing gigabytes; every data file stays below 2^31 bytes with room for the last document.
    qint64 BinRollOverAt = DefaultBinRollOverAt;

    // The locks of the open bank (its own and its folder's content store's) and their files.
    std::unique_ptr<QLockFile> lock;
    QString lockPath;
    std::unique_ptr<QLockFile> storeLock;
    QString storeLockPath;

    // "The bank changed or closed" (AddBankChangedCallback), by handle.
    std::vector<std::pair<int, std::function<void()>>> bankChanged;

    // The content store's pending StoreBatch.
    StoreBatchState storeBatch;
};

// Sets every member of a bank closed by CloseDB back to its value in a new OpenBank (closing what
// is still open), so the next bank starts from nothing; a batch left open by a failed store goes
// too. The bank-changed callbacks stay: they belong to windows that outlive the bank.
void ClearOpenBank(OpenBank& bank);

// The sentence of a command that needs a bank when none is open.
inline const QString kNoOpenBank = QStringLiteral("请先打开题库！");

// "The bank changed or closed": the callbacks run after OpenDB has opened another bank than the one
// open before (not when the same bank is opened again) and after CloseDB has given a bank up. Every
// window that keeps rows, papers or documents of a bank follows it (closes, or forgets them and reads
// the new bank), so nothing of one bank is shown over another or written into it. A callback may end
// its own subscription or another's; one ended meanwhile is not run. Returns a handle for
// RemoveBankChangedCallback.
int AddBankChangedCallback(OpenBank& bank, std::function<void()> callback);
void RemoveBankChangedCallback(OpenBank& bank, int handle);
// Runs the callbacks (OpenDB and CloseDB do).
void BankChanged(OpenBank& bank);

// A window's subscription to the bank's changes, held while the window is open: follow() when it
// opens, end() when it closes; it ends by itself when destroyed.
class BankSubscription {
public:
    BankSubscription() = default;
    ~BankSubscription() { end(); }
    BankSubscription(const BankSubscription&) = delete;
    BankSubscription& operator=(const BankSubscription&) = delete;

    // Subscribes callback, ending a subscription held before.
    void follow(OpenBank& bank, std::function<void()> callback);
    void end();
    bool active() const { return m_bank != nullptr; }

private:
    OpenBank* m_bank = nullptr;
    int m_handle = 0;
};

} // namespace quor
