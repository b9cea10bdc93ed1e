// The numbers the database engine's automation interface uses: field types,
// record-set kinds and options, and the engine's own error numbers.
#pragma once

#include <cstdint>

namespace dao {

enum DataTypeEnum : std::int32_t {
  dbBoolean = 1,
  dbLong = 4,
  dbDate = 8,
  dbText = 10,
  dbMemo = 12,
};

enum RecordsetTypeEnum : std::int32_t {
  dbOpenDynaset = 2,
  dbOpenSnapshot = 4,
};

// Options of OpenRecordset; they combine.
enum RecordsetOptionEnum : std::int32_t {
  dbDenyWrite = 1,   // no other user writes the database until the set is closed
  dbDenyRead = 2,    // nor reads it
  dbAppendOnly = 8,  // rows can only be added; none is read
};

enum LockTypeEnum : std::int32_t {
  dbOptimistic = 3,
};

// The general, English sort order.
inline constexpr char dbLangGeneral[] = ";LANGID=0x0409;CP=1252;COUNTRY=0";

enum DaoErrorNumber : std::int32_t {
  daoErrInvalidArgument = 3001,
  daoErrTableExists = 3010,
  daoErrObjectExists = 3012,
  daoErrUpdateWithoutEdit = 3020,
  daoErrNoCurrentRecord = 3021,
  daoErrFileNotFound = 3024,
  daoErrDiskFull = 3026,
  daoErrReadOnly = 3027,
  daoErrDiskError = 3043,
  daoErrInvalidPath = 3044,
  daoErrFileInUse = 3045,
  daoErrNotADatabase = 3049,
  daoErrCannotOpen = 3051,
  daoErrInputNotFound = 3078,
  daoErrInvalidName = 3125,
  daoErrFieldTooSmall = 3163,
  daoErrDatabaseExists = 3204,
  daoErrInvalidOperation = 3219,
  daoErrTableLocked = 3262,
  daoErrItemNotFound = 3265,
  daoErrFieldRequired = 3314,
  daoErrZeroLength = 3315,
  daoErrObjectClosed = 3420,
  daoErrConversion = 3421,
  daoErrEngine = 3000,
};

}  // namespace dao
