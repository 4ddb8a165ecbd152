// Placeholder until the static initialisers land.
