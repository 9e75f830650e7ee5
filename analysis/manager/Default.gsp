[Main]
Title="Analysis Graph"
Type=3
GridLines=1
LegendShown=1
PointLabelsShown=1
SeriesStyle=1
