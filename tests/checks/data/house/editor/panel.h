#pragma once
// A panel of the view.
