#include "core/bank/OpenBank.h"

#include "core/bank/SearchIndex.h"

#include <QLockFile>

namespace quor {

OpenBank::OpenBank() = default;
OpenBank::~OpenBank()
{
    try {
        CloseSearchIndex(DBCn); // stamped for the next opening
    } catch (...) {
        // the connection closes with the object; the next opening proves the index
    }
}

void ClearOpenBank(OpenBank& bank)
{
    bank.rsList.close();
    bank.rsSjk.close();
    bank.rsWork3.close();
    CloseSearchIndex(bank.DBCn);
    bank.DBPath.clear();
    bank.DBDir.clear();
    bank.DatBinNo = 0;
    bank.SjkBinNo = 0;
    bank.BankOpen = false;
    bank.FieldNames.clear();
    bank.BankName.clear();
    bank.OrderBySQL.clear();
    bank.OpenDBRefusal.clear();
    bank.DatCdxHead = bank.DatBinHead = bank.SjkCdxHead = bank.SjkBinHead = ContainerHeader();
    bank.DatCdxHeadRnd.clear();
    bank.DatBinHeadRnd.clear();
    bank.SjkCdxHeadRnd.clear();
    bank.SjkBinHeadRnd.clear();
    bank.DatCdxHeadLen = bank.DatBinHeadLen = bank.SjkCdxHeadLen = bank.SjkBinHeadLen = 0;
    bank.DatPosShift = bank.SjkPosShift = 0;
    bank.DatIdxRec = bank.SjkIdxRec = DocIndexRecord();
    bank.DatCdxPos = bank.SjkCdxPos = 0;
    bank.My96B = {};
    bank.BinRollOverAt = DefaultBinRollOverAt;
    bank.lock.reset();
    bank.lockPath.clear();
    bank.storeLock.reset();
    bank.storeLockPath.clear();
    bank.storeBatch = StoreBatchState();
}

} // namespace quor
