// A tree view of keyed nodes, optionally with a check box on every node and
// an image list for the nodes' images. As the control does, ticks and
// selections made from code raise no events; the user's (SimulateCheck,
// SimulateNodeClick, the keys) raise NodeCheck and NodeClick. Expanding a
// node that has children raises Expand, from code or by the user.
//
// The rows shown (the roots and the children of expanded nodes) scroll: a
// vertical scroll bar appears once they do not fit, the selected node is
// scrolled into view, and so is a node asked to show itself. The Up and Down
// arrows, Page Up and Down, Home and End select another row; the space bar
// ticks the selected node; a click on the scroll bar moves the view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/com/Event.h"
#include "host/forms/Control.h"
#include "host/forms/Painting.h"

namespace forms {

class ImageList;
class TreeView;

enum TreeRelationshipConstants : std::int16_t {
  tvwFirst = 0,
  tvwLast = 1,
  tvwNext = 2,
  tvwPrevious = 3,
  tvwChild = 4
};

class Node {
 public:
  const std::string& Key() const { return m_Key; }
  const std::string& Text() const { return m_Text; }
  void SetText(std::string Text) { m_Text = std::move(Text); }
  bool Checked() const { return m_Checked; }
  void SetChecked(bool Checked) { m_Checked = Checked; }
  // The index in the tree's image list; 0 for none.
  std::int32_t Image() const { return m_Image; }
  OleColor ForeColor() const { return m_ForeColor; }
  void SetForeColor(OleColor Color) { m_ForeColor = Color; }
  bool Expanded() const { return m_Expanded; }
  void SetExpanded(bool Expanded);
  bool Selected() const;
  void SetSelected(bool Selected);
  // Expands the nodes above so that the node can be seen, and scrolls as
  // little as shows it.
  void EnsureVisible();

  Node* Parent() const { return m_Parent; }
  std::int32_t Children() const { return static_cast<std::int32_t>(m_Children.size()); }
  // The first child; none without children.
  Node* Child() const { return m_Children.empty() ? nullptr : m_Children.front(); }
  const std::vector<Node*>& ChildNodes() const { return m_Children; }
  Node* Next() const;
  Node* Root();
  // Its 1-based position in the tree's Nodes.
  std::int32_t Index() const;

 private:
  friend class TreeView;
  Node(TreeView& Tree, std::string Key, std::string Text, std::int32_t Image)
      : m_Tree(&Tree), m_Key(std::move(Key)), m_Text(std::move(Text)), m_Image(Image) {}

  TreeView* m_Tree;
  std::string m_Key;
  std::string m_Text;
  bool m_Checked = false;
  std::int32_t m_Image = 0;
  OleColor m_ForeColor = vbWindowText;
  bool m_Expanded = false;
  Node* m_Parent = nullptr;
  std::vector<Node*> m_Children;
};

class TreeView : public Control {
 public:
  explicit TreeView(Container& Parent, std::string Name = {});
  ~TreeView() override;

  bool Checkboxes() const { return m_Checkboxes; }
  void SetCheckboxes(bool Checkboxes) { m_Checkboxes = Checkboxes; }
  ImageList* GetImageList() const { return m_ImageList; }
  void SetImageList(ImageList* Images) { m_ImageList = Images; }
  OleColor BackColor() const { return m_BackColor; }
  void SetBackColor(OleColor Color) { m_BackColor = Color; }

  // Nodes. Add places the new node relative to Relative (none: a new last
  // root): tvwChild as its last child, tvwFirst/tvwLast as the first or last
  // of Relative's siblings, tvwNext/tvwPrevious beside it. A key that is
  // taken raises 35602; an image outside the image list 35600, an image key
  // it does not hold 35601.
  Node& Add(Node* Relative, std::int16_t Relationship, std::string Key, std::string Text,
            std::int32_t Image = 0);
  Node& Add(Node* Relative, std::int16_t Relationship, std::string Key, std::string Text,
            std::string_view ImageKey);
  std::int32_t Count() const { return static_cast<std::int32_t>(m_Nodes.size()); }
  // 1-based (35600 outside), or by key (35601 when none has it).
  Node& Item(std::int32_t Index) const;
  Node& Item(std::string_view Key) const;
  bool Exists(std::string_view Key) const { return Find(Key) != nullptr; }
  // Removes a node with everything below it.
  void Remove(Node& N);
  void Clear();
  // The root nodes, in order.
  std::vector<Node*> Roots() const;

  // The selected node; none when nothing is selected. Selecting from code
  // raises nothing but the Expand of a folded node above, which it opens to
  // show the node, scrolled into view.
  Node* SelectedItem() const { return m_Selected; }
  void SetSelectedItem(Node* N);

  // The rows shown, top to bottom, whether scrolled into view or not.
  std::vector<Node*> ShownNodes() const;
  // The first row in view; none in an empty tree.
  Node* TopNode() const;
  // Whether the node's row is in view whole.
  bool InView(const Node& N) const;
  // Whether the vertical scroll bar shows.
  bool ShowsVerticalScrollBar() const;

  com::Event<Node*> NodeCheck;
  com::Event<Node*> NodeClick;
  com::Event<Node*> Expand;
  com::Event<Node*> Collapse;

  // The user's actions on a node (each takes the focus first): ticks or
  // unticks its check box, clicks it (selecting it), expands or collapses
  // it, or expands its whole subtree (the keypad's *), level after level as
  // each Expand may add children. False when nothing could be done.
  bool SimulateCheck(Node& N);
  bool SimulateNodeClick(Node& N);
  bool SimulateExpand(Node& N);
  bool SimulateCollapse(Node& N);
  bool SimulateExpandAll(Node& N);

  bool CanTakeFocus() const override { return true; }
  void Draw(Surface& S) override;
  bool ScrollsItsText() const override { return true; }

 protected:
  void OnMouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void OnKeyDown(std::int16_t* KeyCode, std::int16_t Shift) override;
  void Resized() override;

 private:
  friend class Node;
  // The rows that fit whole; at least one.
  std::int32_t RowsInView() const;
  painting::VerticalScrollBar ScrollBar() const;
  // Puts the first row in view in range: m_Top counts shown rows from 0.
  void SetTop(std::int32_t Top);
  // Scrolls as little as shows the node's row.
  void ShowNode(const Node& N);
  Node* Find(std::string_view Key) const;
  bool Alive(const Node* N) const;
  std::int32_t ResolveImage(std::int32_t Image) const;
  void Detach(Node& N);
  void Forget(Node& N);
  void ExpandNode(Node& N);
  void ExpandAll(Node& N);

  std::vector<std::unique_ptr<Node>> m_Nodes;
  std::vector<Node*> m_Roots;
  Node* m_Selected = nullptr;
  std::int32_t m_Top = 0;
  bool m_Checkboxes = false;
  ImageList* m_ImageList = nullptr;
  OleColor m_BackColor = vbWindowBackground;
};

}  // namespace forms
