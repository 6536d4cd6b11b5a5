#pragma once
// Content preparation: where a character's template and its finished character
// asset live. Nothing reads these in the running game; the project folder is set by
// whoever uses it (it starts empty rather than pointing at one machine's folders).
#include <string>

#include "engine/core/component.h"

class TemplateToCharacter : public eng::Component {
 public:
  std::string TemplateAssetPath, CharacterAssetPath;

  const std::string& ProjectPathPrefix() const { return ProjectPathPrefix_; }
  void SetProjectPathPrefix(std::string prefix) { ProjectPathPrefix_ = std::move(prefix); }

 private:
  std::string ProjectPathPrefix_;
};
