#include "WordFixture.h"

namespace {

using word::Application;

class ApplicationTest : public WordFixture {};

TEST_F(ApplicationTest, EachCreationStartsAnotherWordProcessor) {
  auto second = std::dynamic_pointer_cast<Application>(com::CreateObject("Word.Application"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, m_App);
  EXPECT_FALSE(m_App->Visible());
  EXPECT_EQ(Application::Running(), (std::vector<std::shared_ptr<Application>>{m_App, second}));
}

TEST_F(ApplicationTest, OneTheUserIsShownRunsOnWhenLetGoUntilItQuits) {
  std::weak_ptr<Application> hidden = m_App;
  auto shown = Application::Create();
  auto doc = shown->Documents()->Add();
  shown->SetVisible(true);
  std::weak_ptr<Application> shownRef = shown;
  m_App.reset();
  shown.reset();
  EXPECT_TRUE(hidden.expired()) << "a word processor nobody has ends";
  ASSERT_EQ(Application::Running().size(), 1u);
  EXPECT_EQ(Application::Running()[0]->Documents()->Item(1), doc);

  shownRef.lock()->Quit();
  EXPECT_FALSE(doc->IsOpen());
  EXPECT_TRUE(Application::Running().empty());
  EXPECT_TRUE(shownRef.expired());
}

}  // namespace
