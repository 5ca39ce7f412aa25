#pragma once
// A cell.
