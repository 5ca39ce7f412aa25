# The table of the small house the layering check is tried on.
set(layers
  "lyrics:"
  "settings: lyrics"
  "player: lyrics"
  "editor: lyrics settings player"
  "app: lyrics settings player editor"
)
