// The item-type mask of a monitored folder: one bit per item class of the
// mail client, plus two flags, and the table that pairs each bit with its
// class, its texts and the client's item-type number.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "host/com/Object.h"

enum ItemTypes : std::int32_t {
  AppointmentItem = 2,
  ContactItem = 4,
  DistListItem = 8,
  DocumentItem = 16,
  JournalItem = 32,
  MailItem = 64,
  MeetingItem = 128,
  NoteItem = 256,
  RemoteItem = 512,
  PostItem = 1024,
  ReportItem = 2048,
  TaskItem = 4096,
  TaskRequestItem = 8192,
  TaskRequestAcceptItem = 16384,
  TaskRequestDeclineItem = 32768,
  TaskRequestUpdateItem = 65536,
  DontMonitor = 536870912,
  IsDefaultFolder = 1073741824,
};

// The sixteen item-type bits together, without the flags.
inline constexpr std::int32_t AllItemTypeBits = 0x1FFFE;

struct ItemTypeRow {
  ItemTypes Bit;
  std::string_view ClassName;    // the item's class as the client's object model names it
  std::int16_t NameResID;        // type name, also the id of its icon
  std::int16_t ProcessResID;     // task-list caption of a logging job
  std::int16_t AuditResID;       // task-list caption of an audit job
  std::int32_t OutlookItemType;  // the client's item-type number; -1 for none
  std::int32_t CopyItemType;     // the client's item type a copy of such an item is created as
};

// In the order of the bits. The type-name ids are not in that order: posts
// come before remote items, and accepts and declines before requests.
inline constexpr std::array<ItemTypeRow, 16> ItemTypeRows{{
    {AppointmentItem, "AppointmentItem", 135, 155, 171, 1, 1},
    {ContactItem, "ContactItem", 136, 156, 172, 2, 2},
    {DistListItem, "DistListItem", 137, 157, 173, 7, 7},
    {DocumentItem, "DocumentItem", 138, 158, 174, -1, 4},
    {JournalItem, "JournalItem", 139, 159, 175, 4, 4},
    {MailItem, "MailItem", 140, 160, 176, 0, 0},
    {MeetingItem, "MeetingItem", 141, 161, 177, -1, 1},
    {NoteItem, "NoteItem", 142, 162, 178, 5, 5},
    {RemoteItem, "RemoteItem", 144, 164, 180, -1, 6},
    {PostItem, "PostItem", 143, 163, 179, 6, 6},
    {ReportItem, "ReportItem", 145, 165, 181, -1, 0},
    {TaskItem, "TaskItem", 146, 166, 182, 3, 3},
    {TaskRequestItem, "TaskRequestItem", 149, 169, 185, -1, 3},
    {TaskRequestAcceptItem, "TaskRequestAcceptItem", 147, 167, 183, -1, 3},
    {TaskRequestDeclineItem, "TaskRequestDeclineItem", 148, 168, 184, -1, 3},
    {TaskRequestUpdateItem, "TaskRequestUpdateItem", 150, 170, 186, -1, 3},
}};

// The row of an item's class, or none for an object that is no item of the
// sixteen classes (or no object at all). The class is the object's own class,
// never its message class, which a user or a form can change.
const ItemTypeRow* ItemTypeRowOf(const com::Object* Item);
