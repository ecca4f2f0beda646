// The island page's entry: starts the island once the module loads.
import "./island.css";
import { startIsland } from "./start-island";

void startIsland();
