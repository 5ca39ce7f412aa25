# A table whose floors loop: settings and editor each reach the other.
set(layers
  "lyrics:"
  "settings: lyrics editor"
  "player: lyrics"
  "editor: lyrics settings player"
  "app: lyrics settings player editor"
)
