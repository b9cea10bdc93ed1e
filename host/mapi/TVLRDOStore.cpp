/*
 * Answers store property reads. Only the Deleted Items entry identifier has a value, taken from
 * the store's default Deleted Items folder. Every read is bracketed by the fault Check and Done
 * calls.
 */
#include "host/mapi/TVLRDOStore.h"

#include "host/com/Error.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"

namespace mapi {

PropValue TVLRDOStore::Fields(std::int32_t tag) const {
  if (!m_Store) com::Raise(com::errObjectNotSet);
  auto session = m_Store->GetSession();
  if (!session) com::Raise(com::errObjectNotSet);
  session->Faults().Check(Operation{Op::GetProp, nullptr, nullptr, tag, {}});
  PropValue value;
  if (tag == PR_IPM_WASTEBASKET_ENTRYID)
    if (auto deleted = m_Store->DefaultFolder(olFolderDeletedItems)) value = Binary{deleted->EntryIdBytes()};
  session->Faults().Done(Op::GetProp);
  return value;
}

}  // namespace mapi
