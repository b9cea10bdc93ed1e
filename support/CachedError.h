// A numbered error as a value: its six values and, inside Source, the trail
// of procedures the error has passed through, innermost first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/com/Error.h"

class CachedError {
 public:
  std::string toString(bool ForceEnglish) const;

  const std::string& Description() const { return m_Description; }
  std::int32_t HelpContext() const { return m_HelpContext; }
  const std::string& HelpFile() const { return m_HelpFile; }
  std::int32_t LastDLLError() const { return m_LastDLLError; }
  std::int32_t Number() const { return m_Number; }
  const std::string& Source() const { return m_Source; }

  // Raises the stored error again; does nothing when Number is 0.
  void Raise() const;
  // Records the error being handled and appends one trail entry. Line 0 means
  // the procedure numbers no lines.
  void SetTo(const com::Error& ErrObject, const std::string& ModName, const std::string& ProcName,
             std::int32_t Line = 0);
  CachedError Clone() const;
  void Clear();

  std::optional<std::vector<std::string>> PropogationArray() const;
  std::string PropogationString() const;
  std::int32_t PropogationCount() const;
  // These three raise error 9 for an index outside the trail.
  std::string PropogatedMethod(std::int32_t Index_StartAt0) const;
  std::string PropogatedModule(std::int32_t Index_StartAt0) const;
  std::int32_t PropogatedLine(std::int32_t Index_StartAt0) const;
  std::string OrgSource() const;
  std::string InnermostMethod() const;
  std::string InnermostModule() const;
  std::int32_t InnermostLine() const;
  std::string OutermostMethod() const;
  std::string OutermostModule() const;
  std::int32_t OutermostLine() const;

  // Hands the error to the logging client, or shows it to the user.
  void Log() const;
  void Display() const;

 private:
  void CopyFrom(const CachedError& other);
  void AddToTrail(const std::string& ModName, const std::string& ProcName, std::int32_t line);
  bool HasTrail() const;
  std::string Entry(std::int32_t index) const;

  std::string m_Description;
  std::int32_t m_HelpContext = 0;
  std::string m_HelpFile;
  std::int32_t m_LastDLLError = 0;
  std::int32_t m_Number = 0;
  std::string m_Source;
};
