// Whether the picture is drawn in software: a table of the names that software rasterizers
// report through GL_RENDERER.
#pragma once

enum class RendererKind { Hardware, Software };

// From the string glGetString(GL_RENDERER) returns (null counts as empty). A renderer the
// table does not name counts as hardware: the full picture is the safe guess there.
RendererKind rendererKind(const char* renderer);

// "software" or "hardware", for the log.
const char* rendererKindName(RendererKind kind);
