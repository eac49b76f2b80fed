#pragma once
// Makes the map's world and economy component classes (areas, blocks, heaps,
// waterways, way points, buildable sites, booths) known to prefabs.
void RegisterMapComponents();
