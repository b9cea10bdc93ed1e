/*
 * Implements the tree's nodes, its scrolling and its user actions. The TreeView owns every node in
 * m_Nodes, in the order they were added. m_Roots and each node's m_Parent and m_Children hold the
 * structure as non-owning pointers. Scrolling works on ShownNodes, the depth-first list of roots
 * and children of expanded nodes, rebuilt on each query; m_Top indexes it, and SetTop clamps it
 * whenever the shown rows change. Simulate* and the key handling run changes inside UserAction or
 * under KeepForm and raise events, while the same changes from code raise nothing but Expand.
 */
#include "host/forms/TreeView.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/forms/Form.h"
#include "host/forms/ImageList.h"
#include "host/forms/Painting.h"
#include "host/forms/Surface.h"
#include "host/win/Picture.h"

namespace forms {

namespace {
// Row height in pixels, used both for drawing and by RowsInView.
constexpr float kRowHeight = 18;
constexpr float kIndent = 19;

[[noreturn]] void NotFound() {
  com::Raise(35601, "", "Element not found");
}
[[noreturn]] void OutOfBounds() {
  com::Raise(35600, "", "Index out of bounds");
}
}  // namespace

void Node::SetExpanded(bool Expanded) {
  if (Expanded) {
    // Expanding goes through ExpandNode so that Expand is raised; collapsing only clears the flag
    // and re-clamps m_Top, as fewer rows may show.
    m_Tree->ExpandNode(*this);
  } else {
    m_Expanded = false;
    m_Tree->SetTop(m_Tree->m_Top);
  }
}

bool Node::Selected() const {
  return m_Tree->m_Selected == this;
}

void Node::SetSelected(bool Selected) {
  if (Selected) {
    m_Tree->SetSelectedItem(this);
  } else if (m_Tree->m_Selected == this) {
    // Unselecting a node that is not selected does nothing.
    m_Tree->m_Selected = nullptr;
  }
}

void Node::EnsureVisible() {
  // Opens each folded ancestor, from the parent upwards, and each may raise Expand before the node
  // is scrolled into view.
  for (Node* p = m_Parent; p; p = p->m_Parent)
    if (!p->m_Expanded) p->SetExpanded(true);
  m_Tree->ShowNode(*this);
}

Node* Node::Next() const {
  const auto& siblings = m_Parent ? m_Parent->m_Children : m_Tree->m_Roots;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  // Null for the last sibling, and also when the node is not found among its siblings.
  return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
}

Node* Node::Root() {
  Node* n = this;
  while (n->m_Parent) n = n->m_Parent;
  return n;
}

std::int32_t Node::Index() const {
  // The position in m_Nodes follows the order of Add, not the place in the tree; removing a node
  // shifts later indexes down. 0 when the node is not in the tree.
  for (std::size_t i = 0; i < m_Tree->m_Nodes.size(); ++i)
    if (m_Tree->m_Nodes[i].get() == this) return static_cast<std::int32_t>(i + 1);
  return 0;
}

TreeView::TreeView(Container& Parent, std::string Name) : Control(Parent, std::move(Name)) {
  Move(0, 0, 200, 200);
}

TreeView::~TreeView() = default;

Node* TreeView::Find(std::string_view Key) const {
  // An empty key never matches, so any number of nodes may have no key.
  if (Key.empty()) return nullptr;
  for (const auto& n : m_Nodes)
    if (com::IEquals(n->m_Key, Key)) return n.get();
  return nullptr;
}

bool TreeView::Alive(const Node* N) const {
  // A linear scan, used to check pointers that event handlers may have deleted.
  return std::any_of(m_Nodes.begin(), m_Nodes.end(), [&](const auto& n) { return n.get() == N; });
}

std::int32_t TreeView::ResolveImage(std::int32_t Image) const {
  // 0 means no image and is accepted even without an image list.
  if (Image != 0 && (!m_ImageList || Image < 1 || Image > m_ImageList->Count())) OutOfBounds();
  return Image;
}

Node& TreeView::Add(Node* Relative, std::int16_t Relationship, std::string Key, std::string Text,
                    std::int32_t Image) {
  // The key is checked first, so a duplicate key raises 35602 before any relative or image error.
  if (Find(Key)) com::Raise(35602, "", "Key is not unique in collection");
  if (Relative && !Alive(Relative)) NotFound();
  const std::int32_t image = ResolveImage(Image);
  // Plain new, since Node's constructor is private and only TreeView, its friend, can call it.
  auto owned = std::unique_ptr<Node>(new Node(*this, std::move(Key), std::move(Text), image));
  Node* node = owned.get();
  std::vector<Node*>* siblings = &m_Roots;
  std::size_t pos = m_Roots.size();
  if (Relative) {
    if (Relationship == tvwChild) {
      node->m_Parent = Relative;
      siblings = &Relative->m_Children;
      pos = siblings->size();
    } else {
      // Every relationship other than tvwChild makes the new node a sibling of Relative, with the
      // same parent.
      node->m_Parent = Relative->m_Parent;
      siblings = Relative->m_Parent ? &Relative->m_Parent->m_Children : &m_Roots;
      const auto at = static_cast<std::size_t>(std::find(siblings->begin(), siblings->end(), Relative) -
                                               siblings->begin());
      // Other values, tvwLast among them, append. With siblings [A, B, C] and Relative B,
      // tvwPrevious inserts at 1 and tvwNext at 2.
      pos = Relationship == tvwFirst      ? 0
            : Relationship == tvwPrevious ? at
            : Relationship == tvwNext     ? at + 1
                                          : siblings->size();
    }
  }
  siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(pos), node);
  // m_Nodes order is what Item(Index) and Node::Index use.
  m_Nodes.push_back(std::move(owned));
  return *node;
}

Node& TreeView::Add(Node* Relative, std::int16_t Relationship, std::string Key, std::string Text,
                    std::string_view ImageKey) {
  // Without an image list, any image key raises 35601, before the key and relative checks.
  if (!m_ImageList) NotFound();
  return Add(Relative, Relationship, std::move(Key), std::move(Text), m_ImageList->Index(ImageKey));
}

Node& TreeView::Item(std::int32_t Index) const {
  if (Index < 1 || Index > Count()) OutOfBounds();
  // 1-based: Item(1) is m_Nodes[0].
  return *m_Nodes[static_cast<std::size_t>(Index - 1)];
}

Node& TreeView::Item(std::string_view Key) const {
  Node* n = Find(Key);
  if (!n) NotFound();
  return *n;
}

void TreeView::Detach(Node& N) {
  auto& siblings = N.m_Parent ? N.m_Parent->m_Children : m_Roots;
  // Only unlinks N from its parent or the roots; its subtree and ownership stay until Forget.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), &N), siblings.end());
}

void TreeView::Forget(Node& N) {
  // Children go first, as the loop reads N's child list, which erasing N destroys; a selection
  // anywhere in the subtree is cleared.
  for (Node* child : N.m_Children) Forget(*child);
  if (m_Selected == &N) m_Selected = nullptr;
  std::erase_if(m_Nodes, [&](const auto& n) { return n.get() == &N; });
}

void TreeView::Remove(Node& N) {
  // Unlinking first keeps no dangling pointer in the structure; re-clamping m_Top follows, as
  // fewer rows may show.
  Detach(N);
  Forget(N);
  SetTop(m_Top);
}

void TreeView::Clear() {
  // Structure and ownership are cleared together, and the view returns to the top.
  m_Roots.clear();
  m_Nodes.clear();
  m_Selected = nullptr;
  m_Top = 0;
}

std::vector<Node*> TreeView::Roots() const {
  return m_Roots;
}

void TreeView::SetSelectedItem(Node* N) {
  m_Selected = N;
  // Null clears the selection; a node is revealed, which may expand ancestors and raise Expand.
  if (N) N->EnsureVisible();
}

std::vector<Node*> TreeView::ShownNodes() const {
  std::vector<Node*> shown;
  // The lambda takes itself as self, since a lambda cannot name itself; each node's children
  // follow it only when it is expanded.
  const auto add = [&](const auto& self, const std::vector<Node*>& nodes) -> void {
    for (Node* n : nodes) {
      shown.push_back(n);
      if (n->m_Expanded) self(self, n->m_Children);
    }
  };
  add(add, m_Roots);
  return shown;
}

std::int32_t TreeView::RowsInView() const {
  // Height 200 gives (200 - 5) / 18 = 10 whole rows; a tiny control still counts 1.
  return std::max(static_cast<std::int32_t>((Height() - 5) / kRowHeight), 1);
}

painting::VerticalScrollBar TreeView::ScrollBar() const {
  return {m_Top, RowsInView(), static_cast<std::int32_t>(ShownNodes().size())};
}

Node* TreeView::TopNode() const {
  const auto shown = ShownNodes();
  // Null when m_Top is at or past the shown count, as in an empty tree.
  return m_Top < static_cast<std::int32_t>(shown.size()) ? shown[static_cast<std::size_t>(m_Top)] : nullptr;
}

bool TreeView::InView(const Node& N) const {
  const auto shown = ShownNodes();
  const auto at = std::find(shown.begin(), shown.end(), &N);
  if (at == shown.end()) return false;
  const auto index = static_cast<std::int32_t>(at - shown.begin());
  // In view means the index lies in [m_Top, m_Top + RowsInView()).
  return index >= m_Top && index < m_Top + RowsInView();
}

bool TreeView::ShowsVerticalScrollBar() const {
  return static_cast<std::int32_t>(ShownNodes().size()) > RowsInView();
}

void TreeView::SetTop(std::int32_t Top) {
  const auto count = static_cast<std::int32_t>(ShownNodes().size());
  // The last page stays full: with 25 shown rows and 10 in view, top ranges 0..15; fewer rows than
  // fit force 0.
  m_Top = std::clamp(Top, 0, std::max(count - RowsInView(), 0));
}

void TreeView::ShowNode(const Node& N) {
  const auto shown = ShownNodes();
  const auto at = std::find(shown.begin(), shown.end(), &N);
  if (at == shown.end()) return;  // under a folded node
  const auto index = static_cast<std::int32_t>(at - shown.begin());
  // Scrolls up to put the node at the top, or down to make it the last row in view: index 20 with
  // 10 rows sets top 11.
  if (index < m_Top) {
    SetTop(index);
  } else if (index >= m_Top + RowsInView()) {
    SetTop(index - RowsInView() + 1);
  }
}

void TreeView::Resized() {
  // A resize changes RowsInView, so re-clamp, then keep the selection in view.
  SetTop(m_Top);
  if (m_Selected) ShowNode(*m_Selected);
}

void TreeView::ExpandNode(Node& N) {
  if (N.m_Expanded) return;
  N.m_Expanded = true;
  // A node without children is still marked expanded but raises no Expand.
  if (N.m_Children.empty()) return;
  auto keep = KeepForm();
  Expand.Raise(&N);
}

bool TreeView::SimulateCheck(Node& N) {
  // False without check boxes; otherwise UserAction's result, and the tick and NodeCheck happen
  // only inside it.
  return m_Checkboxes && UserAction([&] {
           N.m_Checked = !N.m_Checked;
           NodeCheck.Raise(&N);
         });
}

bool TreeView::SimulateNodeClick(Node& N) {
  return UserAction([&] {
    SetSelectedItem(&N);
    NodeClick.Raise(&N);
  });
}

bool TreeView::SimulateExpand(Node& N) {
  // A leaf or an already expanded node returns false without calling UserAction.
  return !N.m_Children.empty() && !N.m_Expanded && UserAction([&] { ExpandNode(N); });
}

bool TreeView::SimulateCollapse(Node& N) {
  return !N.m_Children.empty() && N.m_Expanded && UserAction([&] {
    N.SetExpanded(false);
    Collapse.Raise(&N);
  });
}

bool TreeView::SimulateExpandAll(Node& N) {
  return UserAction([&] { ExpandAll(N); });
}

void TreeView::ExpandAll(Node& N) {
  // Level by level, so children that a level's Expand handlers add are picked up in the next pass.
  std::vector<Node*> level{&N};
  while (!level.empty()) {
    std::vector<Node*> next;
    for (Node* n : level) {
      // An Expand handler may have removed nodes of this level.
      if (!Alive(n)) continue;
      ExpandNode(*n);
      // The handler may have replaced the children: take them afterwards.
      if (Alive(n)) next.insert(next.end(), n->m_Children.begin(), n->m_Children.end());
    }
    level = std::move(next);
  }
}

void TreeView::OnMouseDown(std::int16_t Button, std::int16_t, float X, float Y) {
  // Only left clicks on a visible scroll bar act; a click on a row selects nothing here.
  if (Button != vbLeftButton || !UserCanReach() || !ShowsVerticalScrollBar()) return;
  const float barLeft = Width() - 2 - painting::VerticalScrollBar::kWidth;
  // The bar lies inside the 2-pixel edge, so the click and the track are measured from its top.
  if (X < barLeft || X >= Width() - 2 || Y < 2 || Y >= Height() - 2) return;
  SetTop(ScrollBar().FirstAfterClick(Y - 2, Height() - 4));
}

void TreeView::OnKeyDown(std::int16_t* KeyCode, std::int16_t) {
  if (*KeyCode == vbKeySpace) {
    if (m_Checkboxes && m_Selected) SimulateCheck(*m_Selected);
    return;
  }
  const auto shown = ShownNodes();
  if (shown.empty()) return;
  // end() when nothing is selected or the selection lies under a folded node.
  const auto at = std::find(shown.begin(), shown.end(), m_Selected);
  const auto last = static_cast<std::int32_t>(shown.size()) - 1;
  auto index =
      painting::RowAfterKey(*KeyCode, static_cast<std::int32_t>(at - shown.begin()), 0, last, RowsInView());
  if (!index) return;
  // Without a selection any of these keys selects the first row.
  Node* next = shown[at == shown.end() ? 0 : static_cast<std::size_t>(*index)];
  // Reaching the row already selected raises no NodeClick.
  if (next == m_Selected) return;
  auto keep = KeepForm();
  SetSelectedItem(next);
  NodeClick.Raise(next);
}

void TreeView::Draw(Surface& S) {
  S.FillRect(0, 0, Width(), Height(), m_BackColor);
  painting::Edge(S, 0, 0, Width(), Height(), true);
  const bool bar = ShowsVerticalScrollBar();
  const float barWidth = bar ? painting::VerticalScrollBar::kWidth : 0;
  if (bar) ScrollBar().Draw(S, Width() - 2 - barWidth, 2, Height() - 4, Enabled());
  Surface::Area inner(S, 2, 2, Width() - 4 - barWidth, Height() - 4);
  const auto shown = ShownNodes();
  float y = 1;
  // Starts at m_Top, capped at the shown count, and stops once y leaves the inner height.
  for (auto it = shown.begin() + std::min<std::ptrdiff_t>(m_Top, static_cast<std::ptrdiff_t>(shown.size()));
       it != shown.end() && y < Height() - 4; ++it) {
    Node* n = *it;
    std::int32_t depth = 0;
    for (const Node* p = n->m_Parent; p; p = p->m_Parent) ++depth;
    // Depth 2 starts at 4 + 2 * 19 = 42.
    float x = 4 + kIndent * static_cast<float>(depth);
    // A 9x9 box with a minus, plus a vertical stroke when folded, only on nodes with children.
    if (!n->m_Children.empty()) {
      S.FillRect(x, y + 4, 9, 9, vbWindowBackground);
      S.FrameRect(x, y + 4, 9, 9, vbButtonShadow);
      S.DrawLine(x + 2, y + 8, x + 6, y + 8, vbWindowText);
      if (!n->m_Expanded) S.DrawLine(x + 4, y + 6, x + 4, y + 10, vbWindowText);
    }
    x += 13;
    if (m_Checkboxes) {
      painting::CheckBoxSquare(S, x, y + 2, n->m_Checked ? 1 : 0, Enabled());
      x += 16;
    }
    // An image index outside the list draws nothing instead of raising.
    if (m_ImageList && n->m_Image > 0 && n->m_Image <= m_ImageList->Count()) {
      S.DrawPicture(*m_ImageList->Picture(n->m_Image), x, y + 1, 16, 16);
      x += 19;
    }
    const float tw = S.TextWidth(GetFont(), n->m_Text);
    const bool selected = m_Selected == n;
    // The highlight spans only the text plus a small margin, not the whole row.
    if (selected) S.FillRect(x - 1, y, tw + 3, kRowHeight, vbHighlight);
    S.DrawText(GetFont(), selected ? vbHighlightText : n->m_ForeColor, x,
               y + (kRowHeight - S.TextHeight(GetFont(), " ")) / 2, n->m_Text);
    y += kRowHeight;
  }
}

}  // namespace forms
