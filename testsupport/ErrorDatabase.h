// An error database as a test plants it: a file that the error-log server
// takes records into (the database's own row, which it reads before each
// record) with a table of records beside it.
//
// Header only, for the tests that link the database engine's stand-in.
#pragma once

#include <cstdint>
#include <string>

#include "host/dao/DBEngine.h"
#include "host/dao/Database.h"
#include "host/dao/Recordset.h"

namespace testsupport {

inline void MakeErrorDatabase(const std::string& path, std::int32_t nextId = 1) {
  dao::DBEngine engine;
  auto db = engine.CreateDatabase(path, dao::dbLangGeneral);
  auto management = db->CreateTableDef("DB_Management");
  management->Fields().Append(management->CreateField("NextID", dao::dbLong));
  management->Fields().Append(management->CreateField("ErrorDBVersion", dao::dbText, 20));
  db->TableDefs().Append(management);
  auto rs = db->OpenRecordset("DB_Management", dao::dbOpenDynaset);
  rs->AddNew();
  rs->Fields("NextID").SetValue(nextId);
  rs->Fields("ErrorDBVersion").SetValue(std::string("3.0.12"));
  rs->Update();
  rs->Close();
  auto messages = db->CreateTableDef("Messages");
  messages->Fields().Append(messages->CreateField("Message", dao::dbMemo));
  db->TableDefs().Append(messages);
  rs = db->OpenRecordset("Messages", dao::dbOpenDynaset);
  rs->AddNew();
  rs->Fields("Message").SetValue(std::string(3000, 'm'));
  rs->Update();
  rs->Close();
  db->Close();
}

}  // namespace testsupport
