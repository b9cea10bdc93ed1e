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

// Shown or not, a word processor nobody holds runs on until it quits: a
// letter left open after a failure stays there to be seen.
TEST_F(ApplicationTest, ShownOrNotItRunsOnWhenLetGoUntilItQuits) {
  auto shown = Application::Create();
  auto shownDoc = shown->Documents()->Add();
  shown->SetVisible(true);
  auto hiddenDoc = m_App->Documents()->Add();
  std::weak_ptr<Application> hidden = m_App, shownRef = shown;
  m_App.reset();
  shown.reset();
  ASSERT_EQ(Application::Running().size(), 2u);
  EXPECT_EQ(Application::Running()[0]->Documents()->Item(1), hiddenDoc);
  EXPECT_FALSE(Application::Running()[0]->Visible());
  EXPECT_EQ(Application::Running()[1]->Documents()->Item(1), shownDoc);

  for (const auto& app : {hidden, shownRef}) {
    app.lock()->Quit();
    EXPECT_TRUE(app.expired());
  }
  EXPECT_FALSE(hiddenDoc->IsOpen());
  EXPECT_FALSE(shownDoc->IsOpen());
  EXPECT_TRUE(Application::Running().empty());
}

}  // namespace
