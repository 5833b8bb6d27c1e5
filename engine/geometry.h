#pragma once
// Span geometry as a whole: the catenary, the span state, the span view and the upkeep of
// the ground profile.
#include "engine/catenary.h"
#include "engine/ground_profile.h"
#include "engine/span_state.h"
#include "engine/span_view.h"
