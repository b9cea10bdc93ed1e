// The marks the add-in leaves on items: what it has done to an item is kept
// on the item itself, so that no item is processed twice, its own copies are
// not picked up again where they land, and a later change can be carried to
// the copies. Stored files and other users' add-ins read these names, so
// they never change.
#pragma once

// User properties, which the mail client shows and keeps with the item.
// Text: empty (or missing), "Processing" or "Never Process"; any other
// value than empty keeps the item out of all processing.
inline constexpr const char* PLHPROP_TAG = "PLH Tag";
inline constexpr const char* PLHTAG_PROCESSING = "Processing";
inline constexpr const char* PLHTAG_NEVERPROCESS = "Never Process";
// Yes/no: the item has been processed (false for items excluded for good).
inline constexpr const char* PLHPROP_LOGGED = "PLH Logged";
// Yes/no: the item was routed to a shared folder.
inline constexpr const char* PLHPROP_SHARED = "PLH Shared";

// Named properties in the add-in's own property set. The identifier lists
// come in pairs: element i of the store list is the store of the copy whose
// entry identifier is element i of the entry list.
inline constexpr const char* PLHPROP_GUID = "{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}";
inline constexpr const char* PLHPROP_LOGGED_ENTRYIDS = "PLH Logged Entry IDs";
inline constexpr const char* PLHPROP_LOGGED_STOREIDS = "PLH Logged Store IDs";
inline constexpr const char* PLHPROP_SHARED_ENTRYIDS = "PLH Shared Copy Entry IDs";
inline constexpr const char* PLHPROP_SHARED_STOREIDS = "PLH Shared Copy Store IDs";
// When the add-in last finished processing or auditing the item.
inline constexpr const char* PLHPROP_LASTAUDITED = "PLH Last Audited";
// Text: the entry identifier of the folder a copy was filed into, written
// with the copy. Only a copy the add-in made carries it, naming the folder
// it lies in, so that an audit never takes the user's own item for a copy.
inline constexpr const char* PLHPROP_FILEDIN = "PLH Filed In";
